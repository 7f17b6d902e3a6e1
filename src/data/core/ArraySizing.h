// Sizing of array handles by descriptor: the element counts and capacity
// granules, the core resize of an array of any element type, and the entry
// points compiled code and external code reach it through.
//
// An array handle holds one native int32 size per dimension, outermost
// first, then the elements from the element's aligned offset after them. A
// null handle is an empty array of any shape. Every resizer leaves the
// variable holding a valid handle (old or new size) or null, never a freed one.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Reports a count that cannot be rounded up and gives it back.
int32_t ReportUnroundedArrayEltNum(int32_t count, int32_t rounded);

// The low bits RoundToArrayGranule clears for elements of the size.
[[gnu::always_inline]] inline uint32_t ArrayGranuleMask(int32_t eltSize) {
    if (eltSize <= 8) [[likely]]
        return 31;
    return eltSize <= 128 ? 7 : eltSize <= 4096 ? 3 : 0;
}

// The count rounded up to the capacity granule of elements of that size:
// 32 up to 8 bytes, 8 up to 128, 4 up to 4096, else 1. Rounded in 32 bits:
// a count near the top wraps to a negative value.
inline int32_t RoundToArrayGranule(int32_t count, int32_t eltSize) {
    uint32_t const mask = ArrayGranuleMask(eltSize);
    return static_cast<int32_t>((static_cast<uint32_t>(count) + mask) & ~mask);
}

// RoundToArrayGranule, a count it cannot round reported and given back.
inline int32_t RoundUpArrayEltNum(int32_t count, int32_t eltSize) {
    int32_t const rounded = RoundToArrayGranule(count, eltSize);
    if (rounded < count || rounded < 0 || rounded > static_cast<int64_t>(count) + 32)
        return ReportUnroundedArrayEltNum(count, rounded);
    return rounded;
}

// False for a count below 0 or element data of 2^30 bytes or more.
inline constexpr int32_t kMaxArrayDataBytes = 0x40000000;
inline bool ArrayCountRepresentable(int32_t n, int32_t eltSize) {
    if (n < 0)
        return false;
    // n < kMaxArrayDataBytes / eltSize without the division for a positive size.
    if (eltSize > 0)
        return (int64_t{n} + 1) * eltSize <= kMaxArrayDataBytes;
    return eltSize == 0 || n < kMaxArrayDataBytes / eltSize;
}
// The first int32 of a handle's block (the length of a vector); 0 for null.
inline int32_t ArrayLengthWord(DSHandle h) {
    return h && *h ? zb::LoadNative<int32_t>(*h) : 0;
}
// Byte offset of the first element after dims dimension words.
int32_t ArrayHeaderSize(TDR const& elt, int32_t dims);
// The element count a handle's dimension words give; 0 for null.
int32_t ArrayHandleEltCount(DSHandle h, int32_t dims);

// Sizes *h for n elements (n = -1: none, but a handle that holds the
// dimension words); the dimension words are the caller's. 1 for an array
// element or an overlarge present count, 2 for a count that cannot be
// represented or no memory.
MgErr SetArraySizeFromTDR(TDR const& elt, int32_t dims, DSHandle* h, int32_t n);
// One dimension; n is stored in the length word.
MgErr SetArraySizeAndDim(TDR const& elt, DSHandle* h, int32_t n);
MgErr SetArraySizeDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, int32_t n);
// Then default data in each new element, undone completely on a failure.
MgErr SetArraySzAndInflateNewEltTDR(TDR const& elt, int32_t eltSize, int32_t dims, DSHandle* h, int32_t n);
MgErr SetArraySzAndInflateNewEltDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, int32_t n);
// To the shape held in the first dims words of shape's block (null: empty),
// which are copied.
MgErr ArrayResizeTDR(TDR const& elt, int32_t dims, DSHandle* h, DSHandle shape);
MgErr ArrayResizeDSTM(DSTM const* map, int32_t entry, int32_t dims, DSHandle* h, DSHandle shape);
// To the length word of src (null: 0).
MgErr VectorResizeTDR(TDR const& elt, DSHandle* h, DSHandle src);
MgErr VectorResizeRT(DSTM const* map, int32_t entry, DSHandle* h, DSHandle src);
bool ContainsBoundedOrFixedTDR(TDR const& td);

extern "C" {

// The element descriptor flat at byte offset off of the block of flat.
MgErr SetArraySize(DSHandle flat, int32_t off, int32_t dims, DSHandle* h, int32_t n);
MgErr SetArraySzAndInflateNewElt(DSHandle flat, int32_t off, int32_t dims, DSHandle* h, int32_t n);
MgErr VectorResize(DSHandle flat, DSHandle* h, DSHandle src);
// Elements of the numeric type code; 1 for another code or dims <= 0.
MgErr NumericArrayResize(int32_t code, int32_t dims, DSHandle* h, int32_t n);
// The array or string that is element k of the flat cluster.
MgErr CINSetArraySize(DSHandle h, uint8_t const* flatCluster, int32_t k, int32_t n);

}  // extern "C"
