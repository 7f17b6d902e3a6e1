// Numeric type codes and what the engine shares about them: sizes and
// classes by code, numeric constants, widening and pinning of integers, and
// rounding with saturation.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Numeric type codes, the low byte of a numeric type descriptor's code;
// complex values are the real part followed by the imaginary part.
enum NumTypeCode : int32_t {
    kNumInt8 = 1,
    kNumInt16 = 2,
    kNumInt32 = 3,
    kNumInt64 = 4,
    kNumUInt8 = 5,
    kNumUInt16 = 6,
    kNumUInt32 = 7,
    kNumUInt64 = 8,
    kNumSingle = 9,
    kNumDouble = 10,
    kNumExtended = 11,  // a double in memory
    kNumComplexSingle = 12,
    kNumComplexDouble = 13,
    kNumComplexExtended = 14
};

// Classes given by GetNumClass.
enum NumClass : int32_t {
    kNumClassSigned = 0,
    kNumClassUnsigned = 1,
    kNumClassFloat = 2,
    kNumClassComplex = 3,
    kNumClassNone = 64
};

extern "C" {

// By the low 4 bits of a numeric type code; 0 and class 64 for codes that are
// not numeric.
int32_t GetNumSize(int32_t type);
int32_t GetNumClass(int32_t type);
// Sets the size of the extended type (its complex is twice it); returns the old one.
int32_t SetExtFloatSize(int32_t size);
// The 8 bytes of constant index (NaN, +inf, -inf, pi, pi/2, 2 pi) for type 10
// or 11; 1 for anything else.
MgErr GetNumConstant(uint64_t* out, int32_t index, int32_t type);
// 8- and 16-bit integers widened by their signedness, wider integers their
// low 32 bits, other types converted; 0 for a null value.
int32_t GetNumAsI32(int32_t type, void const* value);
// The value limited to an integer type's range. Signed targets: from an
// unsigned source a value that fits the target's width passes unchanged and
// any other gives the maximum; otherwise it is clamped. Unsigned targets:
// from a signed source it is clamped to 0 and the maximum; otherwise values
// above the maximum give it. 64-bit and other types pass unchanged.
int64_t PinInt64ToType(int64_t value, uint8_t type, int32_t sourceUnsigned, int32_t sourceSigned);
// Rounded to nearest, ties to even, saturating; NaN gives the maximum.
int32_t RndToNearest(double x);
uint32_t RndToNearestU32(double x);
int64_t RndToNearestI64(double x);
uint64_t RndToNearestU64(double x);

}  // extern "C"
