// In-place rearrangement of array elements for compiled VI code: rotation
// and reversal of a run of elements, rotation of a strided sub-array, and
// transposition of a two-dimensional array handle. Elements of any type are
// moved whole (inner handles included) within their one array.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// A one-dimensional sub-array view: the first element, then the element
// count and the byte distance between elements.
struct SubArrayRec1D {
    uint8_t* data;
    int32_t size;
    int32_t stride;
};

extern "C" {

// Element i of the n at p moves to index (i + k) mod n.
void RotateArray(int32_t k, int32_t n, void* p, int32_t esz);
void RotateSubArray(int32_t k, SubArrayRec1D const* sub, int32_t esz);
void ReverseArray(int32_t n, void* p, int32_t esz);
// A null handle gives 0; 2 when the work block cannot be had.
MgErr TransposeArray(DSHandle h, int32_t esz);

}  // extern "C"
