// Named attributes of the waveform objects, held in the variant that the
// waveform's attributes field points at.
#include <algorithm>
#include <cstring>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/dataptr/ZBDataPtrOwners.h"
#include "data/measure/WaveformFields.h"
#include "data/measure/WaveformObjects.h"
#include "data/variant/ZbVariant.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"

namespace {

constexpr int32_t kUnitsFlag = 0x10;
constexpr int32_t kLastUnitsCode = 30;

// The address of the attributes field; null for a type without access.
ZbVariant** AttributesOf(IWaveform* obj) {
    // Waveforms of these three types alone give access to their attributes; SetAttr, GetAttr and
    // Wave_HasAttribute each test for the null before they use the slot.
    if (obj->wdType != kWDDBL && obj->wdType != kWDI16 && obj->wdType != kWDDigital)
        return nullptr;
    // The field itself holds a variant pointer, so the result points at that pointer. This lets
    // SetAttr put a new variant into the waveform.
    return reinterpret_cast<ZbVariant**>(WaveField(RecDataPtr(obj), kWaveAttributes).Data());
}

ZBSubString NameOf(char const* name) {
    return ZBSubString(name, static_cast<int32_t>(std::strlen(name)));
}

MgErr SetAttr(IWaveform* obj, char const* name, void const* data, TDR const& td) {
    ZbVariant** const slot = AttributesOf(obj);
    if (!slot)
        return mgArgErr;
    // A waveform without attributes keeps a null field, and the first write makes the variant. The
    // variant stays in the field even when setting the attribute then fails.
    if (!*slot && !(*slot = NewZbVariant()))
        return mFullErr;
    return (*slot)->SetAttribute(NameOf(name), data, td, nullptr, 0);
}

MgErr GetAttr(IWaveform* obj, char const* name, void* dst, TDR const& td) {
    ZbVariant** const slot = AttributesOf(obj);
    if (!slot)
        return mgArgErr;
    // Reading does not create a variant: a null field is answered as a missing attribute.
    return *slot ? (*slot)->GetAttribute(NameOf(name), dst, td, 0) : kVariantAttrMissingErr;
}

// Fetched into a local of the built-in type, stored only on success.
template <class T>
ZBHRESULT GetScalar(IWaveform* obj, char const* name, T* out, DataBuiltInEntry entry) {
    T v{};
    MgErr const err = GetAttr(obj, name, &v, DataBuiltInTD(entry));
    if (err == mgNoErr)
        *out = v;
    return MgErrToHResult(err);
}

// Keeps the low byte and, for codes up to 30, clears bit 0x10: 0x1A (26) becomes 0x0A (10), while
// 0x21 (33) lies past the limit and stays as it is.
int32_t ElementCode(int32_t typeCode) {
    int32_t code = typeCode & 0xFF;
    if (code <= kLastUnitsCode)
        code &= ~kUnitsFlag;
    return code;
}

}  // namespace

extern "C" {

ZBHRESULT Wave_HasAttribute(IWaveform* obj, char* name) {
    ZbVariant** const slot = AttributesOf(obj);
    // An absent attribute, a null field and a waveform type without access all give the same
    // ZB_E_FAIL.
    return slot && *slot && (*slot)->HasAttribute(NameOf(name)) ? ZB_S_OK : ZB_E_FAIL;
}

ZBHRESULT Wave_SetAttributeStr(IWaveform* obj, char* name, char* value) {
    LStrHandle text = nullptr;
    MgErr err = LStrFromPtr(&text, static_cast<int32_t>(std::strlen(value)), value);
    // The datum of a string attribute is the handle, so the address of the handle is passed and
    // not the characters. The handle is disposed below whether or not the attribute was set.
    if (err == mgNoErr)
        err = SetAttr(obj, name, &text, DataBuiltInTD(kBuiltInString));
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return MgErrToHResult(err);
}

ZBHRESULT Wave_GetAttributeStr(IWaveform* obj, char* name, int32_t bufferSize, char* buffer) {
    LStrHandle text = nullptr;
    MgErr const err = GetAttr(obj, name, &text, DataBuiltInTD(kBuiltInString));
    int32_t const n = LHStrLen(text);
    ZBHRESULT result = MgErrToHResult(err);
    // One byte is kept for the terminating zero: with a bufferSize of 8, 7 characters fit, while 8
    // give ZB_E_FAIL and leave the buffer untouched. A bufferSize of 0 fails even for an empty
    // string.
    if (n > bufferSize - 1) {
        result = ZB_E_FAIL;
    } else if (bufferSize >= 1) {
        // With no characters the copy is skipped, so a null handle is not dereferenced and the
        // buffer becomes the empty string.
        if (n > 0)
            std::memcpy(buffer, (*text)->str, static_cast<size_t>(n));
        buffer[n] = 0;
    }
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return result;
}

ZBHRESULT Wave_SetAttributeI32(IWaveform* obj, char* name, int32_t value) {
    return MgErrToHResult(SetAttr(obj, name, &value, DataBuiltInTD(kBuiltInInt32)));
}

ZBHRESULT Wave_GetAttributeI32(IWaveform* obj, char* name, int32_t* value) {
    return GetScalar(obj, name, value, kBuiltInInt32);
}

ZBHRESULT Wave_SetAttributeF64(IWaveform* obj, char* name, double value) {
    return MgErrToHResult(SetAttr(obj, name, &value, DataBuiltInTD(kBuiltInFloat64)));
}

ZBHRESULT Wave_GetAttributeF64(IWaveform* obj, char* name, double* value) {
    return GetScalar(obj, name, value, kBuiltInFloat64);
}

ZBHRESULT Wave_SetAttributeBool(IWaveform* obj, char* name, int32_t value) {
    // Reduced to one byte of 0 or 1 to match the Boolean descriptor; 256 is stored as 1, where a
    // plain narrowing would give 0.
    uint8_t const b = value ? 1 : 0;
    return MgErrToHResult(SetAttr(obj, name, &b, DataBuiltInTD(kBuiltInBoolean)));
}

ZBHRESULT Wave_GetAttributeBool(IWaveform* obj, char* name, int32_t* value) {
    *value = 0;
    // GetScalar writes a single byte here, so the caller's int32_t is set from a local. After a
    // failed read the caller finds 0, whereas the I32 and F64 getters leave the value as it was.
    uint8_t b = 0;
    ZBHRESULT const result = GetScalar(obj, name, &b, kBuiltInBoolean);
    *value = b ? 1 : 0;
    return result;
}

ZBHRESULT Wave_SetArrayAttribute(IWaveform* obj, char* name, int32_t typeCode, void* values, int32_t count) {
    // A code without a numeric size or a waveform without attribute access is refused before the
    // temporary array is built.
    if (!NumericCodeSize(ElementCode(typeCode)) || !AttributesOf(obj))
        return ZB_E_FAIL;
    ZBLocalArray array(ElementCode(typeCode));
    MgErr err = array.SetNumericArray(ElementCode(typeCode), values, count);
    if (err == mgNoErr)
        err = SetAttr(obj, name, array.Data(), array.Type());
    return MgErrToHResult(err);
}

ZBHRESULT Wave_GetArrayAttribute(IWaveform* obj, char* name, int32_t typeCode, void* values, int32_t maxCount,
                                 int32_t* count) {
    int32_t const code = ElementCode(typeCode);
    if (!NumericCodeSize(code))
        return ZB_E_FAIL;
    ZBLocalArray array(code);
    MgErr const err = GetAttr(obj, name, array.Data(), array.Type());
    // Null values asks for the element count alone, so a caller can size a buffer first and call
    // again. A negative maxCount is taken as 0.
    if (values)
        array.GetNumericArray(code, values, std::max(maxCount, 0), count);
    else
        *count = array.GetNumElts();
    return MgErrToHResult(err);
}

}  // extern "C"
