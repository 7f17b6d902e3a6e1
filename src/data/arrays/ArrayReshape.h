// Reshaping arrays and sub-array views into new shapes, and arrays filled
// with copies of one value, for compiled VI code. The element type is an
// entry of the VI's data-space type map; elements that hold handles are
// copied, defaulted and freed through it.
//
// The size lists are the caller's and may be changed: a negative size
// becomes 0. Counts follow the 30-bit limit of array sizing.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

extern "C" {

// The ns-dimensional *src into *dst of nd dimensions sized dims: the first
// elements in row-major order, then default ones. The destination's own
// handle reshapes in place (same dimension count); a null source is the
// empty array. No elements give a null destination, whatever the sizes. 2 for a
// count that cannot be represented or no memory; the destination is
// unchanged when the growth fails.
MgErr ReshapeArray(DSTM const* map, int32_t idx, DSHandle* src, DSHandle* dst, int32_t ns, int32_t nd,
                   int32_t* dims);
// The same from a sub-array record of ns dimensions (the first element's
// address, then a (size, stride) pair per dimension). No elements and every size 0 give a
// null destination; sizes such as (0, 3) keep a handle holding them. 1 for a
// null view or destination variable.
MgErr ReshapeSubArray(DSTM const* map, int32_t idx, void const* sub, DSHandle* dst, int32_t ns, int32_t nd,
                      int32_t* dims);
// *h sized dims, every element a copy of the value. A sub-string element
// type gives an array of strings converted from it.
MgErr InitArray(DSTM const* map, int32_t idx, void const* value, DSHandle* h, int32_t n, int32_t* dims);

}  // extern "C"
