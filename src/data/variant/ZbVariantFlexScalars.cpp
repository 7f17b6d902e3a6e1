// The typed scalar and path slots of the flexible-data interface, one path
// for all: a held type of the slot's kind directly, a held variant through
// its nested variant with the slot's built-in descriptor, else the
// mismatch status with nothing changed.
#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathManager.h"
#include "manager/report/NativeBytes.h"

namespace {

enum class SlotKind : uint8_t { kNumeric, kBool, kPath };

struct ScalarSlot {
    SlotKind kind;
    int32_t numCode;
    DataBuiltInEntry nested;
};

// The values index kSlots, so both lists must keep the same order: kUI32 is 2 and selects the row
// with kNumUInt32. A new slot needs an entry at the same position in each.
enum Row : int32_t { kBool, kI32, kUI32, kI64, kUI64, kF64, kC32, kC64, kPath };

constexpr ScalarSlot kSlots[] = {
    {SlotKind::kBool, 0, kBuiltInBoolean},
    {SlotKind::kNumeric, kNumInt32, kBuiltInInt32},
    {SlotKind::kNumeric, kNumUInt32, kBuiltInUInt32},
    {SlotKind::kNumeric, kNumInt64, kBuiltInInt64},
    {SlotKind::kNumeric, kNumUInt64, kBuiltInUInt64},
    {SlotKind::kNumeric, kNumDouble, kBuiltInFloat64},
    {SlotKind::kNumeric, kNumComplexSingle, kBuiltInComplex64},
    {SlotKind::kNumeric, kNumComplexDouble, kBuiltInComplex128},
    {SlotKind::kPath, 0, kBuiltInPath},
};

bool OfKind(SlotKind kind, TDR const& type) {
    switch (kind) {
    case SlotKind::kNumeric: return type.IsNumeric();
    case SlotKind::kBool: return type.IsBool();
    case SlotKind::kPath: return type.IsPath();
    }
    return false;
}

// A Boolean datum of either layout: a byte, or the old native word.
void StoreBool(TDR const& type, void* datum, bool on) {
    // The datum's size tells the layouts apart. In the 2-byte form true is written as 0x8000,
    // while LoadBool takes any nonzero word as true.
    if (type.DataSizeCore(0) == 2)
        zb::StoreNative<uint16_t>(datum, on ? 0x8000 : 0);
    else
        *static_cast<uint8_t*>(datum) = on ? 1 : 0;
}

uint8_t LoadBool(TDR const& type, void const* datum) {
    if (type.DataSizeCore(0) == 2)
        return zb::LoadNative<uint16_t>(datum) ? 1 : 0;
    return *static_cast<uint8_t const*>(datum);
}

// A complex value read into a zeroed pair whose parts always reach the
// outputs given, whatever the result.
template <typename T, typename Read>
HRESULT SplitPair(T* re, T* im, Read read) {
    T pair[2] = {0, 0};
    HRESULT const result = read(pair);
    if (re)
        *re = pair[0];
    if (im)
        *im = pair[1];
    return result;
}

}  // namespace

// Makes the datum on demand for a type held without data, by having SetContents build one from a
// null source. The status is dropped because the callers test the returned pointer: null means an
// empty or void type, or a datum that could not be made.
void* ZbVariant::HeldDatum() {
    if (!m_data && !m_type.IsEmpty() && !m_type.IsVoid())
        SetContents(nullptr, m_type, 1, 1, 0);
    return m_data;
}

HRESULT ZbVariant::SetFlexScalar(int32_t row, void const* value) {
    ScalarSlot const& slot = kSlots[row];
    bool const direct = OfKind(slot.kind, m_type);
    // Tested before HeldDatum, so a mismatch returns without a datum being allocated.
    if (!direct && !m_type.IsZbVariant())
        return kFlexTypeMismatch;
    void* const datum = HeldDatum();
    if (!datum)
        return mFullErr;
    if (!direct) {
        // The datum of a variant type is a ZbVariant pointer. SetZbVariantData may make the nested
        // variant, or destroy it when it ends up empty, so the local pointer is stored back even
        // on an error; otherwise the datum could keep a freed address.
        ZbVariant* nested = zb::LoadNative<ZbVariant*>(datum);
        MgErr const err = SetZbVariantData(value, DataBuiltInTD(slot.nested), &nested);
        zb::StoreNative(datum, nested);
        return err;
    }
    // Numbers go from the slot's type to the held one: SetF64 on a variant holding an int32
    // converts from kNumDouble to the held type code, and the variant's type stays as it was.
    if (slot.kind == SlotKind::kBool)
        StoreBool(m_type, datum, *static_cast<int32_t const*>(value) != 0);
    else
        ConvertNum(slot.numCode, value, m_type.GetTypeCode(), datum);
    return mgNoErr;
}

HRESULT ZbVariant::GetFlexScalar(int32_t row, void* value) const {
    ScalarSlot const& slot = kSlots[row];
    if (!value)
        return mgArgErr;
    bool const direct = OfKind(slot.kind, m_type);
    if (!direct && !m_type.IsZbVariant())
        return kFlexTypeMismatch;
    // Without a datum the nested variant counts as null, for which GetZbVariantData returns
    // kVariantTypeMismatchErr and resets the output to the type's default.
    if (!direct)
        return GetZbVariantData(m_data ? zb::LoadNative<ZbVariant*>(m_data) : nullptr, value,
                                DataBuiltInTD(slot.nested));
    switch (slot.kind) {
    case SlotKind::kBool:
        *static_cast<uint8_t*>(value) = m_data ? LoadBool(m_type, m_data) : 0;
        return mgNoErr;
    case SlotKind::kPath: {
        // The output already holds the variant's own path handle, or null, when FPathToPath
        // receives its address; that call's status becomes the result.
        auto* const out = static_cast<Path_t***>(value);
        *out = m_data ? zb::LoadNative<Path_t**>(m_data) : nullptr;
        return FPathToPath(out);
    }
    case SlotKind::kNumeric: break;
    }
    // A type without a datum reads as zero.
    alignas(8) unsigned char const zero[16] = {};
    ConvertNum(m_type.GetTypeCode(), m_data ? m_data : zero, slot.numCode, value);
    return mgNoErr;
}

HRESULT ZbVariant::SetBool(int32_t value) {
    return SetFlexScalar(kBool, &value);
}

HRESULT ZbVariant::GetBool(int32_t* value) const {
    if (!value)
        return mgArgErr;
    // The byte starts at 0 so that a type mismatch gives 0 along with the error. The type of &byte
    // selects the overload that writes a single byte.
    unsigned char byte = 0;
    HRESULT const result = GetBool(&byte);
    *value = byte ? 1 : 0;
    return result;
}

HRESULT ZbVariant::GetBool(unsigned char* value) const {
    return GetFlexScalar(kBool, value);
}

// A numeric slot pair: the value as the row's type, in and out.
#define ZB_FLEX_NUMERIC_SLOTS(Name, Type, row)                \
    HRESULT ZbVariant::Set##Name(Type value) {                \
        return SetFlexScalar(row, &value);                    \
    }                                                         \
    HRESULT ZbVariant::Get##Name(Type* value) const {         \
        return GetFlexScalar(row, value);                     \
    }

// Each Type must be the C type of its row's numeric code, since the value travels as an untyped
// pointer and the code alone tells ConvertNum how to read it.
ZB_FLEX_NUMERIC_SLOTS(I32, int32_t, kI32)
ZB_FLEX_NUMERIC_SLOTS(UI32, uint32_t, kUI32)
ZB_FLEX_NUMERIC_SLOTS(I64, int64_t, kI64)
ZB_FLEX_NUMERIC_SLOTS(UI64, uint64_t, kUI64)
ZB_FLEX_NUMERIC_SLOTS(F64, double, kF64)
#undef ZB_FLEX_NUMERIC_SLOTS

HRESULT ZbVariant::SetC32(float re, float im) {
    float const pair[2] = {re, im};
    return SetFlexScalar(kC32, pair);
}

HRESULT ZbVariant::GetC32(float* re, float* im) const {
    return SplitPair(re, im, [this](float* pair) { return GetFlexScalar(kC32, pair); });
}

HRESULT ZbVariant::SetC64(double re, double im) {
    double const pair[2] = {re, im};
    return SetFlexScalar(kC64, pair);
}

HRESULT ZbVariant::GetC64(double* re, double* im) const {
    return SplitPair(re, im, [this](double* pair) { return GetFlexScalar(kC64, pair); });
}

HRESULT ZbVariant::GetPath(Path_t*** out) const {
    return GetFlexScalar(kPath, out);
}
