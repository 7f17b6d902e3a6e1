// Type variants, caller list handles and the built-in table for the tests of
// the exported type-data interface.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "data/variant/VariantTDRLists.h"
#include "data/variant/VariantTDRNames.h"
#include "data/variant/ZbVariant.h"
#include "vi/LinkNameSegments.h"
#include "manager/memory/MemoryManager.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "vi/LinkIdentity.h"

// The caller's view of a list: the count, then the elements as C lays them.
template <class T>
struct CallerList {
    int32_t cnt;
    T elt[1];
};

template <class T>
constexpr size_t kFirstElement = offsetof(CallerList<T>, elt);

// A new list handle of the elements.
template <class T>
UHandle NewList(std::vector<T> const& elts) {
    UHandle const h = DSNewHClr(static_cast<uint32_t>(kFirstElement<T> + elts.size() * sizeof(T)));
    auto* const list = reinterpret_cast<CallerList<T>*>(*h);
    list->cnt = static_cast<int32_t>(elts.size());
    if (!elts.empty())
        std::memcpy(reinterpret_cast<uint8_t*>(*h) + kFirstElement<T>, elts.data(), elts.size() * sizeof(T));
    return h;
}

template <class T>
std::vector<T> Elements(UHandle h) {
    if (!h)
        return {};
    auto const* const list = reinterpret_cast<CallerList<T> const*>(*h);
    std::vector<T> out(static_cast<size_t>(list->cnt));
    if (!out.empty())
        std::memcpy(out.data(), reinterpret_cast<uint8_t const*>(*h) + kFirstElement<T>, out.size() * sizeof(T));
    return out;
}

inline int32_t CountOf(UHandle h) {
    return h ? reinterpret_cast<CallerList<int32_t> const*>(*h)->cnt : -1;
}

// A type variant of the type (null for the void type).
inline ZbVariant* TypeVariant(TDR const& td) {
    ZbVariant* v = nullptr;
    EXPECT_EQ(SetZbVariantData(nullptr, td, &v), mgNoErr);
    return v;
}

inline TDR TypeOf(ZbVariant const* v) {
    return v ? v->GetType() : TDR();
}

// Destroys the variants of a variant list, then the list.
inline void DisposeVariantList(UHandle& h) {
    for (ZbVariant* v : Elements<ZbVariant*>(h))
        ZbVariantDestroy(v);
    DSDisposeHandle(h);
    h = nullptr;
}

inline void DisposeStringList(UHandle& h) {
    for (LStr** s : Elements<LStr**>(h))
        DSDisposeHandle(reinterpret_cast<UHandle>(s));
    DSDisposeHandle(h);
    h = nullptr;
}

inline std::vector<std::string> Texts(UHandle h) {
    std::vector<std::string> out;
    for (LStr** s : Elements<LStr**>(h))
        out.push_back(LStrText(s));
    return out;
}

inline LStrHandle TextHandle(std::string const& text) {
    return HeldLStr(text).release();
}

// The built-in table (with the services its entries need) and the linker's
// name procs for the whole suite.
class TypeVariantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
        static EngineTDServices const engine;
        ASSERT_EQ(InitTDTable(), mgNoErr);
        InstallVariantTDRNameProcs({LinkIdentity::GetQualifiedNameHandle, DelimitedNameToCPStrList});
    }
    static void TearDownTestSuite() {
        InstallVariantTDRNameProcs({});
        DisposeTDTable();
    }
    void TearDown() override {
        for (ZbVariant* v : m_variants)
            ZbVariantDestroy(v);
    }
    // A type variant destroyed when the test ends (through the slot it is
    // held in, so the test may replace it).
    ZbVariant** Held(TDR const& td) {
        m_variants.push_back(TypeVariant(td));
        return &m_variants.back();
    }

    DataServicesScope m_services;
    std::deque<ZbVariant*> m_variants;
};
