// Resizing of arrays whose elements hold no handles, by element and header
// size alone. Blocks keep spare capacity (RoundUpArrayEltNum), so growing one
// element at a time reallocates only at a granule boundary, and a resize to
// the same count or block size leaves the memory manager alone.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// Zero-fills the block from header + min(old, n) elements to blockSize.
void ClearArrayTail(DSHandle h, int32_t eltSize, int32_t header, int32_t old, int32_t n, int32_t blockSize);
// A string of n bytes: FlatVectorResize of 1-byte elements after a length word.
MgErr ByteVectorResize(DSHandle* h, int32_t n);

extern "C" {

// To the shape in the first dims words of shape's block (null: empty),
// copied into the header.
MgErr FlatArrayResize(int32_t eltSize, int32_t header, int32_t dims, DSHandle* h, DSHandle shape);
// To the element-wise minimum of two shapes.
MgErr FlatArrayResize2(int32_t eltSize, int32_t header, int32_t dims, DSHandle* h, DSHandle a, DSHandle b);
// To the length word of src (null: 0), which is stored.
MgErr FlatVectorResize(int32_t eltSize, int32_t header, DSHandle* h, DSHandle src);
// To the shorter of two vectors (ties take b).
MgErr FlatVectorResize2(int32_t eltSize, int32_t header, DSHandle* h, DSHandle a, DSHandle b);
// To n elements (-1: none, keeping the handle); the header is the caller's.
// Without a header the block is exactly n elements.
MgErr FlatHandleResize(int32_t eltSize, int32_t header, DSHandle* h, int32_t n);

}  // extern "C"
