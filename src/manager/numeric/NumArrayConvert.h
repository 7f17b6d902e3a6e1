// Conversion of a run of numeric values from one numeric type to another in
// one loop per pair of types, with the results of ConvertNum value by value.
#pragma once

#include <cstdint>

extern "C" {

// Stores the n values lying one after another at from, of type fromType, at
// to as n values of type toType, each as ConvertNum would, each value
// GetNumSize of its type long. Runs that overlap, complex or non-numeric
// types and extended values not of a double's size go value by value
// through ConvertNum in order. Returns 0.
int32_t ConvertNumArray(int32_t fromType, void const* from, int32_t toType, void* to, int32_t n);

}  // extern "C"
