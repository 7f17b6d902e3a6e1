// The converting copies between the array kinds: a view of an array, a view
// re-viewed under another sub-array type, and an array or a view converted
// into an array. The first type is the source's, the second the
// destination's; both have the same dimension count.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class TDArrayBaseImp;

// Makes the view at dst show the elements of the array src with the array's
// own strides, each size cut by the destination's bounded or fixed
// dimension (1, reported, for a fixed one larger than the source); a null
// src gives the empty view. 0 without dst; 1 when the two elements do not
// lie alike.
MgErr CopyArrayToSubArray(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, DSHandle src, void* dst);
// The view at src re-viewed at dst: the same address and strides, the sizes
// cut as above. 0 without src or dst.
MgErr CopySubArrayToSubArray(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, void const* src,
                             void* dst);
// Converts the array src into *dst: in one move when the elements are plain
// bytes of the same type, else element by element; bounded and fixed
// destinations must hold their capacity (2 otherwise, nothing written) and
// have the elements the source does not reach reset. 1 without dst.
MgErr CopyArrayConvert(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, DSHandle src, DSHandle* dst,
                       int32_t options);
// The same from the view at src. A view of the destination's own elements
// is converted in place; the block then holds exactly the view's elements.
MgErr CopySubArrayConvert(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, void const* src,
                          DSHandle* dst, int32_t options);
