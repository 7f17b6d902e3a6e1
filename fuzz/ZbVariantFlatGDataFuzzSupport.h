// What the targets of the variant's type-string and flattened-data exports
// share: outside bytes into counted handles, the handle a call writes into
// with what it held before, and the round trip of an accepted variant.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "DataFuzzSupport.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/ZbVariantFlatGData.h"
#include "data/mutation/TypeMutation.h"
#include "data/mutation/TypeStrings.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/numeric/TDIntegerHandles.h"

// Type strings are read at 7.0.8, whose descriptors go through the
// old-layout conversion.
inline int StartFlatGDataTarget() {
    if (int const err = StartDataTarget())
        return err;
    InstallTypeMutationServices();
    return 0;
}

// A handle of the count word (native) and the bytes; null when memory runs out.
inline UHandle NewCounted(int32_t count, uint8_t const* bytes, size_t size) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + size));
    if (!h)
        return nullptr;
    zb::StoreNative<int32_t>(*h, count);
    if (size)
        std::memcpy(*h + 4, bytes, size);
    return h;
}

// Null, or a variant of an Int32 with an attribute, and a copy to tell what
// a call did to it.
class FuzzSlot {
public:
    explicit FuzzSlot(bool holding) {
        if (!holding)
            return;
        int32_t value = 5;
        TDRInt32 const i32;
        Check(ZbVariantSetContents(&variant, &value, &i32) == mgNoErr);
        Check(variant->SetAttribute(ZBSubString("unit"), &value, i32, nullptr, 0) == mgNoErr);
        m_original = variant;
        Check(ZbVariantCopy(variant, &m_copy) == mgNoErr);
    }
    ~FuzzSlot() {
        ZbVariantDestroy(variant);
        ZbVariantDestroy(m_copy);
    }
    FuzzSlot(FuzzSlot const&) = delete;
    FuzzSlot& operator=(FuzzSlot const&) = delete;

    bool Held() const { return m_original != nullptr; }
    // The same variant with the same type, value and attributes.
    bool Unchanged() const {
        return variant == m_original && (!variant || CompareZbVariants(variant, m_copy) == 0);
    }
    // The same variant with its attributes and a void value, or none when
    // the store failed, which drops the attributes first.
    bool Cleared() const {
        if (!variant)
            return true;
        return variant == m_original && ZbVariantGetType(variant)->IsVoid() &&
               variant->AttributeCount() == m_copy->AttributeCount();
    }

    ZbVariant* variant = nullptr;

private:
    ZbVariant* m_original = nullptr;
    ZbVariant* m_copy = nullptr;
};

// A variant's flattened data and its type string's descriptor, with every
// count within its handle; ok false when the variant does not flatten.
struct FuzzFlatForm {
    bool ok = false;
    std::vector<uint8_t> data;
    std::vector<uint8_t> type;
};

inline FuzzFlatForm FlatFormOf(ZbVariant* v) {
    LStr** flat = nullptr;
    _Int16Array** type = nullptr;
    FuzzFlatForm form;
    form.ok = ConvertZbVariantToFlatGData(v, &flat, &type) == mgNoErr;
    if (form.ok) {
        Check(flat && type);
        auto const f = reinterpret_cast<UHandle>(flat);
        auto const t = reinterpret_cast<UHandle>(type);
        Check((*flat)->cnt >= 0 && 4 + static_cast<int64_t>((*flat)->cnt) <= DSGetHandleSize(f));
        Check((*type)->cnt > 0 && 4 + 2 * static_cast<int64_t>((*type)->cnt) <= DSGetHandleSize(t));
        form.data.assign(*f + 4, *f + 4 + (*flat)->cnt);
        form.type.assign(*t + 4, *t + 4 + 2 * (*type)->cnt);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(flat));
    DSDisposeHandle(reinterpret_cast<UHandle>(type));
    return form;
}

// Whether the reader takes the bytes as a datum of the type and a variant
// stores that datum: the writer writes this process's pointers as null
// ones, which neither takes back.
inline bool ReadsAndStores(TDR const& td, std::vector<uint8_t> const& data) {
    DefaultDataBuffer datum(td, 0);
    if (!datum.GetData())
        return false;
    uint8_t const none = 0;
    auto const length = static_cast<int32_t>(data.size());
    MgErr err = mgNoErr;
    int32_t const used = UnFlattenDataTDR(data.empty() ? &none : data.data(), 0, td, datum.GetData(), length, 0,
                                          nullptr, kBigEndianizer, &err);
    ZbVariant probe;
    return !err && used >= 0 && used <= length && probe.SetContents(datum.GetData(), td, 0, 0, 0) == mgNoErr;
}

// The variant the form reads into (null when it reads as empty).
inline MgErr ReadBack(FuzzFlatForm const& form, ZbVariant** out) {
    UHandle const data = NewCounted(static_cast<int32_t>(form.data.size()), form.data.data(), form.data.size());
    UHandle const type = NewCounted(static_cast<int32_t>(form.type.size() / 2), form.type.data(), form.type.size());
    MgErr const err = data && type ? ConvertFlatGDataToZbVariant(reinterpret_cast<LStr**>(data),
                                                                 reinterpret_cast<_Int16Array**>(type), out, nullptr)
                                   : mFullErr;
    DSDisposeHandle(data);
    DSDisposeHandle(type);
    return err;
}

inline bool operator==(FuzzFlatForm const& a, FuzzFlatForm const& b) {
    return a.ok == b.ok && a.data == b.data && a.type == b.type;
}

// The variant flattened back and read again flattens to the same data and
// type string. Reading may bring once to its own form what the variant held
// (an enumeration's value past its items, an old 16-bit Boolean after a
// copy, a void type's flags, a sub-string the type string cannot tell from
// a string): then what that reads again stays the same. The reading refuses
// a type whose datum would be far larger than the bytes it is given, so it
// may refuse when the form written back is shorter than the input that made
// the variant or holds arrays whose elements allocate, and it refuses what
// the reader or the store does not take.
inline void CheckRoundTrip(ZbVariant* v, size_t inputBytes) {
    FuzzFlatForm const first = FlatFormOf(v);
    if (!first.ok)
        return;
    ZbVariant* back = nullptr;
    if (MgErr const err = ReadBack(first, &back)) {
        TDR const td =
            TDRFromFlatTD(first.type.data(), static_cast<uint32_t>(first.type.size()), 0, kTypeString708Version);
        // The reading allows 16 bytes of memory per byte given, and more for small inputs.
        auto const dataBytes = static_cast<int32_t>(first.data.size());
        bool const mayBeTooLarge = first.data.size() + first.type.size() < inputBytes ||
                                   ElementRoomPerFlatByte(td.GetTDImpPtr().get(), dataBytes) > 16;
        Check(err == mFullErr || (err == mgArgErr && (mayBeTooLarge || !ReadsAndStores(td, first.data))));
        ZbVariantDestroy(back);
        return;
    }
    FuzzFlatForm const second = FlatFormOf(back);
    Check(second.ok);
    if (!(second == first)) {
        ZbVariant* again = nullptr;
        Check(ReadBack(second, &again) == mgNoErr);
        Check(FlatFormOf(again) == second);
        ZbVariantDestroy(again);
    }
    ZbVariantDestroy(back);
}
