// Real-number routines that compiled code calls through the callback table.
//
// Every routine is a family of three members for single (S), double (D) and
// extended (X) precision; extended values are doubles here. Operands and
// results are passed by address, all operands are read before any result is
// written (a result may share an operand's storage), optional results are
// skipped when their address is null, and tests return 1 or 0. Nothing
// allocates, locks or reports: invalid operations give IEEE results.
//
// Single members widen to double, call the C library and round to single,
// except add, subtract, multiply, divide, increment, decrement, reciprocal and
// negate, which work in the operands' own precision.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>

#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/MathSupport.h"

// Declarations of the three members of a family, by the family's shape.
#define ZB_RTF_FAMILY(Fam, Sig) \
    void RTf##Fam##S Sig(float); \
    void RTf##Fam##D Sig(double); \
    void RTf##Fam##X Sig(double);
#define ZB_RTF_TEST_FAMILY(Fam, Sig) \
    int32_t RTf##Fam##S Sig(float); \
    int32_t RTf##Fam##D Sig(double); \
    int32_t RTf##Fam##X Sig(double);
#define ZB_RTF_ONE(T) (T const* x, T* r)            // r = f(x)
#define ZB_RTF_ONE_TWO(T) (T const* x, T* r1, T* r2) // two optional results
#define ZB_RTF_TWO(T) (T const* a, T const* b, T* r) // r = f(a, b)
#define ZB_RTF_TWO_TWO(T) (T const* a, T const* b, T* r1, T* r2)
#define ZB_RTF_SCALE(T) (T const* a, int32_t const* n, T* r)
#define ZB_RTF_TEST_ONE(T) (T const* x)
#define ZB_RTF_TEST_TWO(T) (T const* a, T const* b)

extern "C" {

ZB_RTF_FAMILY(Abs, ZB_RTF_ONE)        // 52-54: fabs
ZB_RTF_FAMILY(Round, ZB_RTF_ONE)      // 55-57: nearest integral value, halves to even
ZB_RTF_FAMILY(Neg, ZB_RTF_ONE)        // 58-60: sign bit flipped, also for zeros and NaN
ZB_RTF_FAMILY(Sqrt, ZB_RTF_ONE)       // 61-63
ZB_RTF_FAMILY(Logn, ZB_RTF_ONE)       // 64-66: S, D: -inf for zeros, NaN below 0
ZB_RTF_FAMILY(Log10, ZB_RTF_ONE)      // 67-69
ZB_RTF_FAMILY(Log2, ZB_RTF_ONE)       // 70-72
ZB_RTF_FAMILY(Lognp1, ZB_RTF_ONE)     // 73-75: log(1 + x)
ZB_RTF_FAMILY(Exp, ZB_RTF_ONE)        // 76-78
ZB_RTF_FAMILY(Expm1, ZB_RTF_ONE)      // 79-81: exp(x) - 1
ZB_RTF_FAMILY(Pow10, ZB_RTF_ONE)      // 82-84
ZB_RTF_FAMILY(Pow2, ZB_RTF_ONE)       // 85-87
ZB_RTF_FAMILY(Recip, ZB_RTF_ONE)      // 88-90
ZB_RTF_FAMILY(Ceil, ZB_RTF_ONE)       // 91-93
ZB_RTF_FAMILY(Floor, ZB_RTF_ONE)      // 94-96
ZB_RTF_FAMILY(Inc, ZB_RTF_ONE)        // 97-99
ZB_RTF_FAMILY(Dec, ZB_RTF_ONE)        // 100-102
ZB_RTF_FAMILY(Sign, ZB_RTF_ONE)       // 103-105: NaN, +0, +1 or -1
ZB_RTF_FAMILY(Sin, ZB_RTF_ONE)        // 106-108
ZB_RTF_FAMILY(Cos, ZB_RTF_ONE)        // 109-111
ZB_RTF_FAMILY(Tan, ZB_RTF_ONE)        // 112-114
ZB_RTF_FAMILY(Sec, ZB_RTF_ONE)        // 115-117
ZB_RTF_FAMILY(Csc, ZB_RTF_ONE)        // 118-120
ZB_RTF_FAMILY(Cot, ZB_RTF_ONE)        // 121-123
ZB_RTF_FAMILY(Asin, ZB_RTF_ONE)       // 124-126
ZB_RTF_FAMILY(Acos, ZB_RTF_ONE)       // 127-129
ZB_RTF_FAMILY(Atan, ZB_RTF_ONE)       // 130-132
ZB_RTF_FAMILY(Sinh, ZB_RTF_ONE)       // 133-135
ZB_RTF_FAMILY(Cosh, ZB_RTF_ONE)       // 136-138
ZB_RTF_FAMILY(Tanh, ZB_RTF_ONE)       // 139-141
ZB_RTF_FAMILY(Asinh, ZB_RTF_ONE)      // 142-144
ZB_RTF_FAMILY(Acosh, ZB_RTF_ONE)      // 145-147: no domain test
ZB_RTF_FAMILY(Atanh, ZB_RTF_ONE)      // 148-150: no domain test
ZB_RTF_FAMILY(Sinc, ZB_RTF_ONE)       // 151-153: sin(x) / x, 1 at 0
ZB_RTF_FAMILY(GetMantExp, ZB_RTF_ONE_TWO)  // 154-156: mantissa in [1, 2), exponent
ZB_RTF_FAMILY(SinCos, ZB_RTF_ONE_TWO)      // 157-159: sine, cosine
ZB_RTF_FAMILY(Mod, ZB_RTF_TWO)        // 160-162: fmod(a, b), sign of a; optional result
ZB_RTF_FAMILY(Rem, ZB_RTF_TWO)        // 163-165: remainder of QRem, sign of b
ZB_RTF_TEST_FAMILY(IsNan, ZB_RTF_TEST_ONE)  // 214-216
ZB_RTF_TEST_FAMILY(EQ0, ZB_RTF_TEST_ONE)    // 217-219
ZB_RTF_TEST_FAMILY(NE0, ZB_RTF_TEST_ONE)    // 220-222: true for NaN
ZB_RTF_TEST_FAMILY(GE0, ZB_RTF_TEST_ONE)    // 223-225
ZB_RTF_TEST_FAMILY(LE0, ZB_RTF_TEST_ONE)    // 226-228
ZB_RTF_TEST_FAMILY(GT0, ZB_RTF_TEST_ONE)    // 229-231
ZB_RTF_TEST_FAMILY(LT0, ZB_RTF_TEST_ONE)    // 232-234
ZB_RTF_FAMILY(Add, ZB_RTF_TWO)        // 235-237
ZB_RTF_FAMILY(Sub, ZB_RTF_TWO)        // 238-240
ZB_RTF_FAMILY(Mul, ZB_RTF_TWO)        // 241-243
ZB_RTF_FAMILY(Div, ZB_RTF_TWO)        // 244-246
ZB_RTF_FAMILY(Logx, ZB_RTF_TWO)       // 247-249: log(b) / log(a)
ZB_RTF_FAMILY(Powx, ZB_RTF_TWO)       // 250-252: pow(a, b)
ZB_RTF_FAMILY(Atan2, ZB_RTF_TWO)      // 253-255: atan2(b, a)
ZB_RTF_FAMILY(iScale, ZB_RTF_SCALE)   // 256-258: a * 2^n
ZB_RTF_FAMILY(QRem, ZB_RTF_TWO_TWO)   // 259-261: floor(a / b), a - q * b
ZB_RTF_TEST_FAMILY(EQ, ZB_RTF_TEST_TWO)     // 270-272
ZB_RTF_TEST_FAMILY(NE, ZB_RTF_TEST_TWO)     // 273-275: true for NaN
ZB_RTF_TEST_FAMILY(GE, ZB_RTF_TEST_TWO)     // 276-278
ZB_RTF_TEST_FAMILY(LE, ZB_RTF_TEST_TWO)     // 279-281
ZB_RTF_TEST_FAMILY(GT, ZB_RTF_TEST_TWO)     // 282-284
ZB_RTF_TEST_FAMILY(LT, ZB_RTF_TEST_TWO)     // 285-287
ZB_RTF_FAMILY(MaxMin, ZB_RTF_TWO_TWO) // 288-290: larger, smaller; NaN for both with a NaN

// 262: floored int64 division; the remainder has the sign of b. b = 0 gives
// quotient 0 and remainder a. Returns the quotient.
int64_t RTQRemiQ(int64_t const* a, int64_t const* b, int64_t* q, int64_t* r);
// 263: uint64 division; b = 0 gives quotient 0 and remainder a. Returns the
// quotient, or 0 when q is null.
uint64_t RTQRemuQ(uint64_t const* a, uint64_t const* b, uint64_t* q, uint64_t* r);

}  // extern "C"

#undef ZB_RTF_FAMILY
#undef ZB_RTF_TEST_FAMILY
#undef ZB_RTF_ONE
#undef ZB_RTF_ONE_TWO
#undef ZB_RTF_TWO
#undef ZB_RTF_TWO_TWO
#undef ZB_RTF_SCALE
#undef ZB_RTF_TEST_ONE
#undef ZB_RTF_TEST_TWO

// The computations behind the routines, shared with the complex routines.
namespace zb::numeric {

// Precisions of the three family members.
struct SPrec {
    using T = float;
    static constexpr int32_t kTypeCode = kFloatTypeSingle;
};
struct DPrec {
    using T = double;
    static constexpr int32_t kTypeCode = kFloatTypeDouble;
};
struct XPrec {
    using T = double;
    static constexpr int32_t kTypeCode = kFloatTypeExtended;
};

template <class P>
using Real = typename P::T;

template <class P>
inline constexpr bool kIsSingle = std::is_same_v<Real<P>, float>;
template <class P>
inline constexpr bool kIsExtended = std::is_same_v<P, XPrec>;

template <class P>
inline constexpr Real<P> kInf = std::numeric_limits<Real<P>>::infinity();
template <class P>
inline constexpr Real<P> kNaN = kIsSingle<P> ? Real<P>(kSingleNaN) : Real<P>(kDoubleNaN);

template <class T>
struct Pair {
    T first;
    T second;
};

namespace rt {

template <class P>
Real<P> Abs(Real<P> x) {
    return std::fabs(x);
}

template <class P>
Real<P> Floor(Real<P> x) {
    return Real<P>(std::floor(double(x)));
}

template <class P>
Real<P> Ceil(Real<P> x) {
    return Real<P>(std::ceil(double(x)));
}

// t = floor(x + 0.5) (the sum and the floor in double), then the even
// neighbour t - 1 when t is odd and a half away from x, that is when x + 0.5
// is itself an integer. Every value of magnitude 2^23 (single) or 2^52
// (double) and above is integral and is returned as it is, with infinities
// and NaN. Zeros come out as +0.
template <class P>
Real<P> Round(Real<P> x) {
    using T = Real<P>;
    constexpr T kIntegral = T(uint64_t{1} << FloatBits<T>::kFractionBits);
    if (!(std::fabs(x) < kIntegral)) {
        return x;
    }
    double const s = double(x) + 0.5;
    int64_t t = int64_t(s);  // toward zero
    double const truncated = double(t);
    t -= truncated > s ? 1 : 0;
    int64_t const tie = truncated == s ? 1 : 0;
    return T(t - (tie & t & 1));
}

template <class P>
Real<P> Neg(Real<P> x) {
    using Word = typename FloatBits<Real<P>>::Word;
    constexpr Word kSign = Word(1) << (sizeof(Word) * 8 - 1);
    return std::bit_cast<Real<P>>(Word(std::bit_cast<Word>(x) ^ kSign));
}

template <class P>
Real<P> Sqrt(Real<P> x) {
    return Real<P>(std::sqrt(double(x)));
}

template <class P>
Real<P> Logn(Real<P> x) {
    if constexpr (!kIsExtended<P>) {
        if (x == 0) {
            return -kInf<P>;
        }
        if (!(x >= 0)) {
            return kNaN<P>;
        }
    }
    return Real<P>(std::log(double(x)));
}

template <class P>
Real<P> Log10(Real<P> x) {
    return Real<P>(std::log10(double(x)));
}

template <class P>
Real<P> Log2(Real<P> x) {
    return Real<P>(std::log(double(x)) / std::log(2.0));
}

template <class P>
Real<P> Lognp1(Real<P> x) {
    return Real<P>(mathsupport::log1p(double(x)));
}

template <class P>
Real<P> Exp(Real<P> x) {
    return Real<P>(std::exp(double(x)));
}

template <class P>
Real<P> Expm1(Real<P> x) {
    return Real<P>(std::exp(double(x)) - 1.0);
}

template <class P>
Real<P> Pow10(Real<P> x) {
    return Real<P>(std::pow(10.0, double(x)));
}

template <class P>
Real<P> Pow2(Real<P> x) {
    return Real<P>(std::pow(2.0, double(x)));
}

template <class P>
Real<P> Recip(Real<P> x) {
    return Real<P>(1) / x;
}

template <class P>
Real<P> Inc(Real<P> x) {
    return x + Real<P>(1);
}

template <class P>
Real<P> Dec(Real<P> x) {
    return x - Real<P>(1);
}

template <class P>
Real<P> Sign(Real<P> x) {
    if (ClassifyFloat(x) == kFloatNaN) {
        return kNaN<P>;
    }
    if (x == 0) {
        return Real<P>(0);
    }
    return x > 0 ? Real<P>(1) : Real<P>(-1);
}

template <class P>
Real<P> Sin(Real<P> x) {
    return Real<P>(std::sin(double(x)));
}

template <class P>
Real<P> Cos(Real<P> x) {
    return Real<P>(std::cos(double(x)));
}

template <class P>
Real<P> Tan(Real<P> x) {
    return Real<P>(std::tan(double(x)));
}

template <class P>
Real<P> Sec(Real<P> x) {
    return Real<P>(1.0 / std::cos(double(x)));
}

template <class P>
Real<P> Csc(Real<P> x) {
    return Real<P>(1.0 / std::sin(double(x)));
}

template <class P>
Real<P> Cot(Real<P> x) {
    return Real<P>(1.0 / std::tan(double(x)));
}

template <class P>
Real<P> Asin(Real<P> x) {
    return Real<P>(std::asin(double(x)));
}

template <class P>
Real<P> Acos(Real<P> x) {
    return Real<P>(std::acos(double(x)));
}

template <class P>
Real<P> Atan(Real<P> x) {
    return Real<P>(std::atan(double(x)));
}

template <class P>
Real<P> Sinh(Real<P> x) {
    return Real<P>(std::sinh(double(x)));
}

template <class P>
Real<P> Cosh(Real<P> x) {
    return Real<P>(std::cosh(double(x)));
}

template <class P>
Real<P> Tanh(Real<P> x) {
    return Real<P>(std::tanh(double(x)));
}

// The squares and quotients inside the inverse hyperbolic functions are
// formed in the member's precision, the rest in double.
template <class P>
Real<P> Asinh(Real<P> x) {
    double const root = std::sqrt(double(Real<P>(x * x + Real<P>(1))));
    double const v = x;
    return Real<P>(v >= 0 ? std::log(v + root) : -std::log(-v + root));
}

template <class P>
Real<P> Acosh(Real<P> x) {
    double const root = std::sqrt(double(Real<P>(x * x - Real<P>(1))));
    return Real<P>(std::log(double(x) + root));
}

template <class P>
Real<P> Atanh(Real<P> x) {
    Real<P> const q = (Real<P>(1) + x) / (Real<P>(1) - x);
    return Real<P>(0.5 * std::log(double(q)));
}

template <class P>
Real<P> Sinc(Real<P> x) {
    if (x == 0) {
        return Real<P>(1);
    }
    return Real<P>(std::sin(double(x)) / double(x));
}

// Mantissa m and exponent e with x = m * 2^e and 1 <= |m| < 2. Zeros and NaN
// give x for both, infinities x and +inf.
template <class P>
Pair<Real<P>> GetMantExp(Real<P> x) {
    if (x == 0) {
        return {x, x};
    }
    switch (ClassifyFloat(x)) {
    case kFloatNaN:
        return {x, x};
    case kFloatNegInf:
    case kFloatPosInf:
        return {x, kInf<P>};
    default:
        break;
    }
    int e = 0;
    Real<P> const f = Real<P>(std::frexp(double(x), &e));
    return {f + f, Real<P>(e) - Real<P>(1)};
}

template <class P>
Pair<Real<P>> SinCos(Real<P> x) {
    return {Sin<P>(x), Cos<P>(x)};
}

template <class P>
Real<P> Logx(Real<P> a, Real<P> b) {
    return Real<P>(std::log(double(b)) / std::log(double(a)));
}

template <class P>
Real<P> Powx(Real<P> a, Real<P> b) {
    return Real<P>(std::pow(double(a), double(b)));
}

template <class P>
Real<P> Atan2(Real<P> a, Real<P> b) {
    return Real<P>(std::atan2(double(b), double(a)));
}

// a * 2^n, exact where a * pow(2, n) is and right also where pow(2, n)
// alone would overflow or underflow.
template <class P>
Real<P> iScale(Real<P> a, int32_t n) {
    return Real<P>(std::ldexp(double(a), n));
}

template <class P>
Real<P> Mod(Real<P> a, Real<P> b) {
    return Real<P>(std::fmod(double(a), double(b)));
}

// Quotient floor(a / b) and remainder a - q * b with the sign of b.
template <class P>
Pair<Real<P>> QRem(Real<P> a, Real<P> b) {
    Real<P> const q = Floor<P>(a / b);
    return {q, a - q * b};
}

// Larger and smaller operand; a for equal operands, NaN for both with a NaN.
template <class P>
Pair<Real<P>> MaxMin(Real<P> a, Real<P> b) {
    Real<P> const larger = a >= b ? a : (b > a ? b : kNaN<P>);
    Real<P> const smaller = a <= b ? a : (b < a ? b : kNaN<P>);
    return {larger, smaller};
}

template <class P>
int32_t IsNan(Real<P> x) {
    return ClassifyFloat(x) == kFloatNaN ? 1 : 0;
}

}  // namespace rt
}  // namespace zb::numeric
