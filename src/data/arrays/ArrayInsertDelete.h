// Insertion into and deletion from arrays of any dimension count along one
// dimension, and the exchange of one vector element with a value, for
// compiled VI code. The caller gives element and header sizes; descriptors
// serve only to free, copy or keep inner handles and to respect arrays of
// bounded or fixed size.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

extern "C" {

// Opens a zero-filled gap of c rows of dimension k at index (index = size[k]
// appends) in the n-dimensional *h. A null array takes index 0 only and
// becomes one of c along k, every other size 0. 1 for c < 1 or an index out
// of range; 2 (or the memory manager's error) with sizes and data unchanged
// when the room cannot be had.
MgErr InsertIntoArray(DSHandle* h, int32_t n, int32_t esz, int32_t hdr, int32_t k, int32_t index, int32_t c);

// Deletes len rows of dimension k from index (a negative index shortens the
// length) of *a into the result *r: the array's own variable deletes in
// place; another handle, given the array's sizes and room by the caller,
// receives copies and leaves the array as it was. dimCounts holds the
// array's dimension count in its high 16 bits and the portion's in its low
// 16: the array's, one fewer (dimension k left out) or 0 for a scalar. The
// deleted rows go to the portion: with portionHdr not 0 the array handle
// variable at portion, with portionHdr 0 the scalar at portion (the first
// deleted element), or nowhere for a null portion. Elements that leave the
// arrays have their handles freed when the array type entry is not negative.
// A result left without elements (every size 0) is freed and its variable
// set to null, unless the result type is bounded or fixed.
//
// A deletion whose portion holds no bytes although the length is not 0 (an
// element size of 0, or another dimension of size 0) deletes exactly as
// without a portion: size[k] shrinks by the length, and the portion is the
// empty array, a null handle (a bounded or fixed one keeps its handle with
// the portion's sizes).
//
// 1 without a map or result type entry, on a missing array (null or a first
// size of 0), for arguments out of range, and when a scalar portion is
// wanted but nothing is deleted; 2 when the portion cannot be made.
MgErr DeleteFromArray(DSHandle* a, int32_t arrayEntry, DSHandle* r, int32_t dimCounts, int32_t esz, int32_t hdr,
                      int32_t k, int32_t index, int32_t len, int32_t portionHdr, void* portion, DSTM const* map,
                      int32_t resultEntry);

// Exchanges the size bytes of element *index (stride bytes apart, count of
// them) with the value buffer; an index out of range becomes -1 and nothing
// changes.
void VectorSwapReplaceElt(void* p, int32_t stride, int32_t size, int32_t count, int32_t* index, void* value);

}  // extern "C"
