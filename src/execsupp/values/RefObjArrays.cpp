/*
 * Resizes handle-based arrays of strings and 32-bit numbers, and converts them to and from refnum
 * arrays by giving both type descriptors to the general data converter. One side of each
 * conversion is a built-in array type and the other comes from the caller's type map.
 */
#include "execsupp/values/RefObjArrays.h"

#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/DefaultData.h"
#include "data/dataptr/ZBDataPtr.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/LStr.h"
#include "typedesc/builtin/TDTable.h"

namespace {

constexpr int32_t kStringEntry = 15;
constexpr int32_t kStringArrayEntry = 25;  // one-dimensional array of strings
constexpr int32_t kUIntArrayEntry = 78;    // one-dimensional array of UInt32

// Elements lie after the array header, one handle each. The returned handle still belongs to the
// array; h must not be null and i must be below the element count.
LStrHandle StringAt(DSHandle h, int32_t header, int32_t i) {
    LStrHandle s = nullptr;
    std::memcpy(&s, *h + header + i * static_cast<int32_t>(sizeof s), sizeof s);
    return s;
}

// Frees the strings from the count on, which the resize then drops.
void DisposeStringsFrom(DSHandle h, int32_t count) {
    if (!h)
        return;
    TDR const& stringType = GetBuiltInTD(kStringEntry);
    int32_t const header = ArrayHeaderSize(stringType, 1);
    int32_t const n = ArrayHandleEltCount(h, 1);
    // With 5 strings and a count of 2, strings 2, 3 and 4 are freed; with a count of 8 the loop
    // does not run.
    for (int32_t i = count; i < n; ++i) {
        LStrHandle const s = StringAt(h, header, i);
        DSDisposeHandle(reinterpret_cast<UHandle>(s));
        // Clears the slot so that the array never holds a freed handle, even if the following
        // resize fails.
        std::memset(*h + header + i * static_cast<int32_t>(sizeof s), 0, sizeof s);
    }
}

MgErr Convert(TDR const& srcType, TDR const& dstType, DSHandle const* src, DSHandle* dst) {
    // An empty descriptor is how MapType reports a null map, a negative index or an entry that is
    // not an array.
    if (!dst || srcType.IsEmpty() || dstType.IsEmpty())
        return mgArgErr;
    return CopyDataConvertTDR(srcType, dstType, src, dst, 0);
}

TDR MapType(DSTM const* map, int32_t index) {
    TDR td;
    if (map && index >= 0)
        MakeTDRFromDSTM(map, static_cast<uint32_t>(index), &td);
    return td.IsArray() ? td : TDR();
}

}  // namespace

MgErr ResizeStrArray(DSHandle* array, int32_t count) {
    if (!array || count < 0)
        return mgArgErr;
    // Has to come before the resize, which drops the slots and with them the only handles to these
    // strings.
    DisposeStringsFrom(*array, count);
    return ZBDataPtr(GetBuiltInTD(kStringArrayEntry), array).SetArraySize(count);
}

// The elements are plain numbers that own no memory, so nothing is freed before shrinking.
MgErr ResizeUIntArray(DSHandle* array, int32_t count) {
    if (!array || count < 0)
        return mgArgErr;
    return ZBDataPtr(GetBuiltInTD(kUIntArrayEntry), array).SetArraySize(count);
}

MgErr CpyCvtStrArrayToRsrcObjArray(DSHandle strings, DSTM const* map, int32_t index, DSHandle* refnums) {
    return Convert(GetBuiltInTD(kStringArrayEntry), MapType(map, index), &strings, refnums);
}

MgErr CpyCvtRsrcObjArrayToStrArray(DSTM const* map, int32_t index, DSHandle refnums, DSHandle* strings,
                                   int32_t complete) {
    TDR const& stringArray = GetBuiltInTD(kStringArrayEntry);
    MgErr const err = Convert(MapType(map, index), stringArray, &refnums, strings);
    // Convert has already refused a null strings pointer, so reading *strings after success is
    // valid.
    if (err == mgNoErr && complete && !*strings)
        return InflateDefDataTDR(stringArray, strings);
    return err;
}

MgErr CpyCvtUIntArrayToRsrcObjArray(DSHandle numbers, DSTM const* map, int32_t index, DSHandle* refnums) {
    return Convert(GetBuiltInTD(kUIntArrayEntry), MapType(map, index), &numbers, refnums);
}

MgErr CpyCvtRsrcObjArrayToUIntArray(DSTM const* map, int32_t index, DSHandle refnums, DSHandle* numbers) {
    return Convert(MapType(map, index), GetBuiltInTD(kUIntArrayEntry), &refnums, numbers);
}
