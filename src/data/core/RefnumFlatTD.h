// Questions the data operations ask of flat refnum descriptors.
#pragma once

#include <cstdint>

// Whether the flat descriptor at *flat, of at most size bytes, is behind
// its typedef wrappers a refnum of a user-defined kind (20, 21, 29 or
// 2000). False for a null pointer and for bytes that hold no whole
// descriptor.
bool IsUserDefinedRefnumFlatTD(unsigned char const* const* flat, uint32_t size);
