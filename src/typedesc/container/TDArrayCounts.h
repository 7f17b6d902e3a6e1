// Element counts of array data from their dimension sizes, shared by the
// array descriptors, the data operations and compiled code.
#pragma once

#include <cstdint>

extern "C" {

// The bit length of the magnitude of v: 0 for 0, 1 for 1 and -1, 31 for
// 0x7FFFFFFF, 32 for 0x80000000.
int32_t NumSignificantBits(int32_t v);
// The element count of n sizes: 0 when a size is 0 (even beside an
// overflow), -1 when one is negative or the product needs more than 30 bits,
// 1 for n <= 0.
int32_t NArrayElts(int32_t n, int32_t const* sizes);
// The same over n (size, stride) pairs of a sub-array record.
int32_t NSubArrayElts(int32_t n, int32_t const* pairs);
// The 16-bit words of a packed Boolean array of those sizes, each row of the
// last dimension padded to whole words; 0 when empty, -1 on overflow.
int32_t NPackedBoolArrayWords(int32_t n, int32_t const* sizes);
// The n pairs describe one packed run of elements of that size: each outer
// stride is at least 1 and the next size times the next stride, the
// innermost stride the element size.
bool IsSubArrayContiguous(int32_t const* pairs, int32_t n, int32_t eltSize);

}  // extern "C"
