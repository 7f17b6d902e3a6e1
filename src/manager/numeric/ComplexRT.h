// Complex-number routines of the callback table and the complex operations
// they are built from.
//
// As with the real routines, each family has single (S), double (D) and
// extended (X) members; a complex value is its real part followed by its
// imaginary part (Complex64 for S, Complex128 for D and X, extended being a
// double here). Operands and results are passed by address, results may share
// an operand's storage, optional results are skipped when null and tests
// return 1 or 0. No operand is scaled against overflow: magnitudes are
// formed as re^2 + im^2 and quotients divide by c^2 + d^2.
//
// A polar pair is held in a complex value: magnitude in the real place,
// angle (radians) in the imaginary place.
#pragma once

#include <cstdint>

#include "manager/report/Complex.h"

#define ZB_RTC_FAMILY(Fam, Sig) \
    void RTc##Fam##S Sig(Complex64, float); \
    void RTc##Fam##D Sig(Complex128, double); \
    void RTc##Fam##X Sig(Complex128, double);
#define ZB_RTC_TEST_FAMILY(Fam, Sig) \
    int32_t RTc##Fam##S Sig(Complex64, float); \
    int32_t RTc##Fam##D Sig(Complex128, double); \
    int32_t RTc##Fam##X Sig(Complex128, double);
#define ZB_RTC_ONE(C, T) (C const* z, C* r)
#define ZB_RTC_TWO(C, T) (C const* a, C const* b, C* r)
#define ZB_RTC_ONE_TWO(C, T) (C const* z, C* r1, C* r2)
#define ZB_RTC_TO_REAL(C, T) (C const* z, T* r)
#define ZB_RTC_TO_REALS(C, T) (C const* z, T* r1, T* r2)
#define ZB_RTC_FROM_REALS(C, T) (T const* a, T const* b, C* r)
#define ZB_RTC_SCALE(C, T) (C const* z, int32_t const* n, C* r)
#define ZB_RTC_TEST_ONE(C, T) (C const* z)
#define ZB_RTC_TEST_TWO(C, T) (C const* a, C const* b)

extern "C" {

// Routines of the callback table, by slots of the S, D and X members.
ZB_RTC_FAMILY(Recip, ZB_RTC_ONE)      // 166-168: 1 / z
ZB_RTC_FAMILY(Sin, ZB_RTC_ONE)        // 169-171
ZB_RTC_FAMILY(Cos, ZB_RTC_ONE)        // 172-174
ZB_RTC_FAMILY(Tan, ZB_RTC_ONE)        // 175-177
ZB_RTC_FAMILY(Cot, ZB_RTC_ONE)        // 178-180
ZB_RTC_FAMILY(Asin, ZB_RTC_ONE)       // 181-183
ZB_RTC_FAMILY(Acos, ZB_RTC_ONE)       // 184-186
ZB_RTC_FAMILY(Atan, ZB_RTC_ONE)       // 187-189
ZB_RTC_FAMILY(Sinh, ZB_RTC_ONE)       // 190-192
ZB_RTC_FAMILY(Cosh, ZB_RTC_ONE)       // 193-195
ZB_RTC_FAMILY(Tanh, ZB_RTC_ONE)       // 196-198
ZB_RTC_FAMILY(Asinh, ZB_RTC_ONE)      // 199-201
ZB_RTC_FAMILY(Acosh, ZB_RTC_ONE)      // 202-204: principal branch
ZB_RTC_FAMILY(Atanh, ZB_RTC_ONE)      // 205-207
ZB_RTC_FAMILY(Sinc, ZB_RTC_ONE)       // 208-210: sin(z) / z, (1, 0) at 0
ZB_RTC_FAMILY(SinCos, ZB_RTC_ONE_TWO) // 211-213: sine, cosine
ZB_RTC_FAMILY(Add, ZB_RTC_TWO)        // 264-266
ZB_RTC_FAMILY(Mul, ZB_RTC_TWO)        // 267-269

// Operations without a slot.
ZB_RTC_FAMILY(Sub, ZB_RTC_TWO)
ZB_RTC_FAMILY(Div, ZB_RTC_TWO)
ZB_RTC_FAMILY(Abs, ZB_RTC_TO_REAL)
ZB_RTC_FAMILY(ToPolar, ZB_RTC_ONE)    // zeros are returned as they are
ZB_RTC_FAMILY(FromPolar, ZB_RTC_ONE)
ZB_RTC_FAMILY(Conj, ZB_RTC_ONE)
ZB_RTC_FAMILY(Neg, ZB_RTC_ONE)
ZB_RTC_FAMILY(Round, ZB_RTC_ONE)
ZB_RTC_FAMILY(Ceil, ZB_RTC_ONE)
ZB_RTC_FAMILY(Floor, ZB_RTC_ONE)
ZB_RTC_FAMILY(Inc, ZB_RTC_ONE)
ZB_RTC_FAMILY(Dec, ZB_RTC_ONE)
ZB_RTC_FAMILY(iScale, ZB_RTC_SCALE)
ZB_RTC_FAMILY(Sqrt, ZB_RTC_ONE)
ZB_RTC_FAMILY(Logn, ZB_RTC_ONE)
ZB_RTC_FAMILY(Log10, ZB_RTC_ONE)
ZB_RTC_FAMILY(Log2, ZB_RTC_ONE)
ZB_RTC_FAMILY(Lognp1, ZB_RTC_ONE)
ZB_RTC_FAMILY(Exp, ZB_RTC_ONE)
ZB_RTC_FAMILY(Expm1, ZB_RTC_ONE)
ZB_RTC_FAMILY(Pow10, ZB_RTC_ONE)
ZB_RTC_FAMILY(Pow2, ZB_RTC_ONE)
ZB_RTC_FAMILY(Sign, ZB_RTC_ONE)       // z / |z|; zeros and NaN give the polar pair
ZB_RTC_FAMILY(Sec, ZB_RTC_ONE)
ZB_RTC_FAMILY(Csc, ZB_RTC_ONE)
ZB_RTC_FAMILY(Logx, ZB_RTC_TWO)       // logarithm of b to the base a
ZB_RTC_FAMILY(Powx, ZB_RTC_TWO)       // a to the power b
ZB_RTC_FAMILY(Atan2, ZB_RTC_TWO)      // Atan(b / a)
ZB_RTC_TEST_FAMILY(IsNan, ZB_RTC_TEST_ONE)
ZB_RTC_TEST_FAMILY(EQ0, ZB_RTC_TEST_ONE)
ZB_RTC_TEST_FAMILY(NE0, ZB_RTC_TEST_ONE)
ZB_RTC_TEST_FAMILY(EQ, ZB_RTC_TEST_TWO)
ZB_RTC_TEST_FAMILY(NE, ZB_RTC_TEST_TWO)
ZB_RTC_FAMILY(PolarParts, ZB_RTC_TO_REALS)    // magnitude, angle
ZB_RTC_FAMILY(ReIm, ZB_RTC_TO_REALS)          // real part, imaginary part
ZB_RTC_FAMILY(PolarToComplex, ZB_RTC_FROM_REALS)  // from magnitude and angle
ZB_RTC_FAMILY(ReImToComplex, ZB_RTC_FROM_REALS)   // from real and imaginary part

}  // extern "C"

#undef ZB_RTC_FAMILY
#undef ZB_RTC_TEST_FAMILY
#undef ZB_RTC_ONE
#undef ZB_RTC_TWO
#undef ZB_RTC_ONE_TWO
#undef ZB_RTC_TO_REAL
#undef ZB_RTC_TO_REALS
#undef ZB_RTC_FROM_REALS
#undef ZB_RTC_SCALE
#undef ZB_RTC_TEST_ONE
#undef ZB_RTC_TEST_TWO
