// String-family data for the tests: long-string handles of given text and
// room, their text, flattened string elements, and a fixture under which the
// descriptors reach the data operations and the refnum look-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "data/DataTDServices.h"
#include "execsupp/values/RefObjList.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/string/TDStringHandles.h"
#include "typedesc/support/FlatTestSupport.h"

// A handle of exactly room + 4 bytes (room at least the text) holding the
// text with that count.
inline LStrHandle NewLStr(std::string const& text, int32_t count = -1, size_t room = 0) {
    size_t const bytes = room > text.size() ? room : text.size();
    auto h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(bytes + sizeof(int32_t))));
    if (!text.empty())
        std::memcpy(LStrBuf(*h), text.data(), text.size());
    (*h)->cnt = count < 0 ? static_cast<int32_t>(text.size()) : count;
    return h;
}

// The text of the handle, count bytes; "" for null.
inline std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h))) : "";
}

inline int32_t SizeOf(void* h) {
    return h ? DSGetHandleSize(static_cast<UHandle>(h)) : -1;
}

inline void Dispose(LStrHandle& h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    h = nullptr;
}

// A flattened string element: the big-endian length, then the bytes.
inline Bytes Element(std::string const& text, int64_t length = -1) {
    Bytes b = flat::U32(static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(text.size()) : length));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// A refnum of a user-defined kind (21 or 29) of the class: the class and
// an empty kind name, each a Pascal string padded to even.
inline Bytes ClassRefnum(uint16_t kind, std::string const& className) {
    Bytes body;
    flat::AppendPadded(body, className);
    flat::AppendPadded(body, "");
    return flat::Refnum(kind, body);
}

// Size words of bounded and fixed data.
inline uint32_t Bounded(uint32_t n) {
    return n;
}
inline uint32_t Fixed(uint32_t n) {
    return 0x80000000u | n;
}

// The descriptors reach the data copies and the refnum look-up; every
// report is captured.
class StringFamilyTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        m_saved = GetTDServices();
        InstallDataTDServices();
        InstallRefObjListServices();
    }
    void TearDown() override { GetTDServices() = m_saved; }

    CapturedReports m_reports;

private:
    TDServices m_saved;
};
