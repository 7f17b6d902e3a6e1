// Conversion of a numeric value from one numeric type to another, and
// readers of any numeric value as a 32- or 64-bit integer. Types are the
// numeric type codes of NumTypes.h; only their low 4 bits count.
#pragma once

#include <cstdint>

extern "C" {

// Stores the value at from, of type fromType, at to as type toType. Integers
// keep their low bits (no saturation); floating-point values are rounded to
// nearest, ties to even, and saturate; a complex value gives its real part
// and a real value a zero imaginary part. from and to may be the same memory.
// Returns 0.
int32_t ConvertNum(int32_t fromType, void const* from, int32_t toType, void* to);

// Integers by their bits (8- and 16-bit values zero-extended), floating-point
// values converted; 0 for a null value.
uint32_t GetNumAsU32(int32_t type, void const* value);
// Signed integers sign-extended, unsigned ones zero-extended.
int64_t GetNumAsI64(int32_t type, void const* value);
// 8- and 16-bit integers zero-extended, int32 sign-extended.
uint64_t GetNumAsU64(int32_t type, void const* value);

}  // extern "C"
