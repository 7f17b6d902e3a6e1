// The routines behind the array data operations: sizing a block for a
// count of elements of an array descriptor's element type, sizing it like a
// source block, copying arrays whose elements are plain bytes, and
// converting or resetting elements along strided dimensions.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class TDImp;

// Makes *hv hold a block for count elements of t's element type with n
// sizes, count -1 keeping a block for the sizes without elements. The sizes
// are the caller's (cleared only when an existing block shrinks to no
// elements). 0; 1 without element type or for a current block of an invalid
// count; 2 for a negative or too large count or without memory; the first
// error of inflating new elements that need default data.
MgErr SetArraySizeFromTDPtr(TDImp const* t, int32_t n, DSHandle* hv, int32_t count);
// The same for the element count of src's n sizes (null: none), whose sizes
// are then copied (zeroed for a null src).
MgErr SetArrayShapeFromTDPtr(TDImp const* t, int32_t n, DSHandle* hv, DSHandle src);
// Copies the block of src (header plus its elements of elementSize bytes)
// into *dst, resized or made; a null src disposes *dst. 1 for a null dst, 2
// for an invalid count, else 0 or the memory error.
MgErr CopyFlatArray(int32_t headerSize, DSHandle src, DSHandle* dst, int32_t n, int32_t elementSize);
// Converts along depth dimensions from src (elements of srcType) to dst
// (of dstType); each list holds a (size, byte stride) pair per dimension,
// outermost first. Destination indices the source does not reach are reset
// to default data; source elements past the destination's sizes are not
// visited. The first element error, else 0.
MgErr CopyStridedConvert(TDImp const* srcType, TDImp const* dstType, void const* src, void* dst, int32_t depth,
                         int32_t const* srcPairs, int32_t const* dstPairs, int32_t options);
// Resets every element of the strided region to default data; the first
// element error, else 0.
MgErr ResetStridedToDefault(TDImp const* type, void* data, int32_t depth, int32_t const* pairs);
