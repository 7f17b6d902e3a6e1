// The engine's special floating-point values and the polar to rectangular
// conversion of complex numbers. Extended values are doubles.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

extern float const SInfinity;      // 7F800000
extern float const SNegInfinity;   // FF800000
extern double const DInfinity;     // 7FF00000 00000000
extern double const DNegInfinity;  // FFF00000 00000000
extern double const EInfinity;     // 7FF00000 00000000
extern double const ENegInfinity;  // FFF00000 00000000
extern double const ENaN;          // 7FFFFFFF 00000000, a quiet NaN
extern double const DNaN;          // 7FFFFFFF 00000000, a quiet NaN

// The values above are constants of the program; these steps of the memory
// manager's start and stop have nothing left to do.
MgErr InitFloatingPointConstants(void);
MgErr UnInitFloatingPointConstants(void);

// On return *magnitude holds the real part and *angle the imaginary part.
void PolarToRect(double* magnitude, double* angle);

// The same, without the NaN parts that an infinite magnitude gives where the
// cosine or sine is zero. Returns 1 when the magnitude is infinite, else 0.
int32_t PolarToRectInfSafe(double* magnitude, double* angle);

}  // extern "C"
