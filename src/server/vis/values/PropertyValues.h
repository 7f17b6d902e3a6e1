// Property values stored into the caller's variables.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

class TDR;
class ZbVariant;
struct Path_t;

// A one-dimensional array of path handles, as a property's datum.
struct PathArray {
    int32_t dimSize;
    Path_t** elt[1];
};
using PathArrayHandle = PathArray**;

// The Pascal string as a long string into the LStrHandle variable; null
// stores the empty string.
MgErr StorePStrValue(void* data, unsigned char const* p);
// A copy of the path into the path variable; null stores the empty path.
MgErr StorePathValue(void* data, Path_t** src);
// The bytes as a one-dimensional byte array into the variable (the layout
// of a long string).
MgErr StoreByteArrayValue(void* data, uint8_t const* bytes, int32_t n);
// The array variable resized to n elements, cleared; its old paths freed.
MgErr PathArraySetSize(PathArrayHandle* var, int32_t n);
// Copies of the paths into the path-array variable.
MgErr StorePathArrayValue(void* data, Path_t** const* paths, int32_t n);
// Copies of the Pascal strings into the string-array variable.
MgErr StorePStrArrayValue(void* data, unsigned char const* const* names, int32_t n);
// The type into the variant variable, holding the type's default value; an
// empty type stores the void variant.
MgErr StoreTypeVariantValue(void* data, TDR const& type);
