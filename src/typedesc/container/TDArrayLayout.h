// What the array data operations compute of an array descriptor before they
// touch a datum: the element type and its size, the header (the sizes and
// the gap up to the first element), the declared element count, and the
// dimension sizes and elements of a block.
#pragma once

#include <cstdint>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDArray.h"

// The largest byte count of an array's elements, excluded.
inline constexpr int32_t kMaxArrayBytes = 0x40000000;

struct TDArrayLayout {
    // The layout of t's data with n dimensions (t's own count by default).
    explicit TDArrayLayout(TDArrayBaseImp const& t, int32_t dims = -1);

    TDImp const* elt;
    int32_t n;
    int32_t e;
    int32_t h;
    int32_t declared;
    // The elements a bounded or fixed block holds; 0 for a variable array.
    int32_t capacity;
    // The elements hold no further storage: they are moved and cleared as bytes.
    bool flat;

    // count elements fit the size limit (never for an element without a
    // size, -1).
    bool Fits(int64_t count) const { return e == 0 || (e > 0 && count < kMaxArrayBytes / e); }
    // No dimension is declared with a non-zero bound or fixed size.
    bool AllVariableOrEmpty(TDArrayBaseImp const& t) const;
    // Writes the sizes of a default datum: fixed sizes, else 0.
    void WriteDefaultSizes(TDArrayBaseImp const& t, DSHandle h) const;
    // The block holds exactly the capacity of a bounded or fixed array
    // (nothing for a capacity of 0).
    bool HoldsCapacity(DSHandle block) const;
    // Element i of the block at the handle.
    uint8_t* Elt(DSHandle block, int64_t i) const { return *block + h + i * e; }
    // Releases elements from up to to of the block, as one run; the bytes
    // released (none for flat elements).
    int32_t ReleaseElts(DSHandle block, int32_t from, int32_t to) const {
        return !flat && to > from ? elt->ReleaseDataRun(Elt(block, from), to - from) : 0;
    }
};

// The n sizes of the block (native int32), read and written through copies.
inline int32_t BlockSize(DSHandle h, int32_t i) {
    int32_t v;
    std::memcpy(&v, *h + 4 * i, sizeof v);
    return v;
}
inline void SetBlockSize(DSHandle h, int32_t i, int32_t v) {
    std::memcpy(*h + 4 * i, &v, sizeof v);
}
// Clears the n sizes of the block, when there is one.
inline void ZeroSizes(DSHandle h, int32_t n) {
    if (h && *h)
        ClearMem(*h, 4 * static_cast<uint32_t>(n));
}
// The bytes of the block; 0 for a null handle.
inline uint32_t HandleBytes(DSHandle h) {
    int32_t const size = h ? DSGetHandleSize(h) : 0;
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}
// The element count of the block's sizes; 0 for a null handle.
int32_t BlockEltCount(DSHandle h, int32_t n);
// The block holds two or more sizes of which one is not 0 (a shape such
// as 0 x 5 that keeps a block without elements).
bool IsShapedEmpty(DSHandle h, int32_t n);
