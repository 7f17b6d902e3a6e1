/*
 * Implements complex arithmetic, logarithms, powers, and circular and hyperbolic functions,
 * exported as C functions for each member of a family of real types. Each operation is a template
 * over a member tag P, and the macros near the end wrap it in functions that take operands and
 * results by pointer. Roots, logarithms and exponentials work in polar form: ToPolar gives
 * magnitude and angle, a real routine from rt handles the magnitude, and FromPolar goes back where
 * needed. The inverse functions are built on Logn and Sqrt, so they inherit the branch cut that
 * ToPolar sets. Single-result wrappers compute the whole value before storing it, so the result
 * may overwrite an operand.
 */
#include "manager/numeric/ComplexRT.h"

#include <cmath>
#include <numbers>
#include <type_traits>

#include "manager/numeric/RTMembers.h"
#include "manager/numeric/RealRT.h"

namespace {

using zb::numeric::DPrec;
using zb::numeric::kIsSingle;
using zb::numeric::Pair;
using zb::numeric::Real;
using zb::numeric::StorePair;
namespace rt = zb::numeric::rt;

template <class P>
using Cmplx = std::conditional_t<kIsSingle<P>, Complex64, Complex128>;

constexpr double kPi = std::numbers::pi;

// Rounds each part once, after a calculation done in double. The casts are required, since braces
// reject a narrowing conversion.
template <class P>
Cmplx<P> FromDouble(double re, double im) {
    return {Real<P>(re), Real<P>(im)};
}

template <class P>
Cmplx<P> Add(Cmplx<P> a, Cmplx<P> b) {
    return {a.re + b.re, a.im + b.im};
}

template <class P>
Cmplx<P> Sub(Cmplx<P> a, Cmplx<P> b) {
    return {a.re - b.re, a.im - b.im};
}

// With both imaginary parts 0 the product is real: a real infinity times a
// real must not give a NaN imaginary part (inf * 0).
template <class P>
Cmplx<P> Mul(Cmplx<P> a, Cmplx<P> b) {
    // The test also accepts -0, and the imaginary part then comes out as +0. For (inf + 0i) * (2 +
    // 0i) the general formula would compute inf * 0 + 0 * 2, a NaN.
    if (a.im == 0 && b.im == 0) {
        return {a.re * b.re, Real<P>(0)};
    }
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Multiplies by the conjugate of b and divides by |b|^2: (1 + 2i) / (3 + 4i) has n = 25 and gives
// 11/25 + 2/25 i.
template <class P>
Cmplx<P> Div(Cmplx<P> a, Cmplx<P> b) {
    Real<P> const n = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}

template <class P>
Cmplx<P> Recip(Cmplx<P> z) {
    Real<P> const n = z.re * z.re + z.im * z.im;
    Real<P> const negIm = rt::Neg<P>(z.im);
    // The extended members divide once and multiply twice. That rounds differently from the two
    // direct divisions below, so exchanging the forms can change the last bit of a result.
    if constexpr (zb::numeric::kIsExtended<P>) {
        Real<P> const k = Real<P>(1) / n;
        return {z.re * k, negIm * k};
    } else {
        return {z.re / n, negIm / n};
    }
}

// The sum of squares is formed in Real<P> and only the root is taken in double. 3 + 4i gives
// sqrt(25) = 5.
template <class P>
Real<P> Abs(Cmplx<P> z) {
    return Real<P>(std::sqrt(double(z.re * z.re + z.im * z.im)));
}

// Zero keeps the signs of its parts.
template <class P>
Cmplx<P> ToPolar(Cmplx<P> z) {
    // Without this case -0 + 0i would get the angle pi, because atan2(+0, -0) is pi.
    if (z.re == 0 && z.im == 0) {
        return z;
    }
    // atan2 puts the angle in [-pi, pi]. This places the cut of the logarithms and roots along the
    // negative real axis, where the sign of a zero imaginary part selects the side.
    return {Abs<P>(z), Real<P>(std::atan2(double(z.im), double(z.re)))};
}

// An infinite magnitude on an axis gives a zero, not a NaN, off the axis.
template <class P>
Cmplx<P> FromPolar(Cmplx<P> polar) {
    using T = Real<P>;
    T const m = polar.re;
    T const s = T(std::sin(double(polar.im)));
    T const c = T(std::cos(double(polar.im)));
    // An infinite m at angle 0 has s = 0 and gives inf + 0i, where the plain product would have
    // inf * 0. The tests need an exact 0: pi held in double has a sine near 1.2e-16, so that angle
    // takes the general product.
    if (m == zb::numeric::kInf<P> || m == -zb::numeric::kInf<P>) {
        if (c == 0) {
            return {T(0), s >= 0 ? m : -m};
        }
        if (s == 0) {
            return {c >= 0 ? m : -m, T(0)};
        }
    }
    return {m * c, m * s};
}

template <class P>
Cmplx<P> Conj(Cmplx<P> z) {
    return {z.re, rt::Neg<P>(z.im)};
}

// A real routine applied to each part.
template <class P, Real<P> (*F)(Real<P>)>
Cmplx<P> PartWise(Cmplx<P> z) {
    return {F(z.re), F(z.im)};
}

template <class P>
Cmplx<P> Inc(Cmplx<P> z) {
    return {z.re + Real<P>(1), z.im};
}

template <class P>
Cmplx<P> Dec(Cmplx<P> z) {
    return {z.re - Real<P>(1), z.im};
}

template <class P>
Cmplx<P> iScale(Cmplx<P> z, int32_t n) {
    return {rt::iScale<P>(z.re, n), rt::iScale<P>(z.im, n)};
}

// Takes the root of the magnitude and halves the angle: -4 + 0i is (4, pi) in polar form, becomes
// (2, pi/2) and gives about 0 + 2i. The halved angle lies in [-pi/2, pi/2], so up to rounding the
// real part is not negative.
template <class P>
Cmplx<P> Sqrt(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    return FromPolar<P>({rt::Sqrt<P>(p.re), p.im * Real<P>(0.5)});
}

// The logarithm of the magnitude is the real part and the angle is the imaginary part, so -1 + 0i
// gives 0 + pi i. For zero, ToPolar returns z itself and its signed imaginary zero serves as the
// angle.
template <class P>
Cmplx<P> Logn(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    return {rt::Logn<P>(p.re), p.im};
}

// log10(z) is log(z) / ln 10. rt::Log10 already scales the magnitude, so only the angle is divided
// here: -10 + 0i gives about 1 + 1.364i.
template <class P>
Cmplx<P> Log10(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    return {rt::Log10<P>(p.re), p.im / Real<P>(std::numbers::ln10)};
}

template <class P>
Cmplx<P> Log2(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    return {rt::Log2<P>(p.re), p.im / Real<P>(std::numbers::ln2)};
}

template <class P>
Cmplx<P> Lognp1(Cmplx<P> z) {
    return Logn<P>({z.re + Real<P>(1), z.im});
}

// e^z has magnitude e^re and angle im, so the polar parts are at hand. Going through FromPolar
// keeps an infinite magnitude with im = 0 from producing a NaN imaginary part.
template <class P>
Cmplx<P> Exp(Cmplx<P> z) {
    return FromPolar<P>({rt::Exp<P>(z.re), z.im});
}

template <class P>
Cmplx<P> Expm1(Cmplx<P> z) {
    Cmplx<P> const w = Exp<P>(z);
    return {w.re - Real<P>(1), w.im};
}

// 10^(x + iy) has magnitude 10^x and angle y * ln 10, which undoes the scaling in Log10.
template <class P>
Cmplx<P> Pow10(Cmplx<P> z) {
    return FromPolar<P>({rt::Pow10<P>(z.re), z.im * Real<P>(std::numbers::ln10)});
}

template <class P>
Cmplx<P> Pow2(Cmplx<P> z) {
    return FromPolar<P>({rt::Pow2<P>(z.re), z.im * Real<P>(std::numbers::ln2)});
}

// Keeps the angle and sets the magnitude to 1: 3 + 4i gives about 0.6 + 0.8i.
template <class P>
Cmplx<P> Sign(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    // For zero, p is z itself, so the zero comes back with its signs; a magnitude of 1 would move
    // it onto the unit circle.
    if (rt::IsNan<P>(p.re) || p.re == 0) {
        return p;
    }
    return FromPolar<P>({Real<P>(1), p.im});
}

// The circular and hyperbolic functions evaluate in double for every member.
template <class P>
Cmplx<P> Sin(Cmplx<P> z) {
    double const x = z.re;
    double const y = z.im;
    // For y = 0, cosh is 1 and sinh is 0, which leaves sin x with a zero imaginary part.
    return FromDouble<P>(std::sin(x) * std::cosh(y), std::cos(x) * std::sinh(y));
}

template <class P>
Cmplx<P> Cos(Cmplx<P> z) {
    double const x = z.re;
    double const y = z.im;
    return FromDouble<P>(std::cos(x) * std::cosh(y), -std::sin(x) * std::sinh(y));
}

template <class P>
Cmplx<P> Sinh(Cmplx<P> z) {
    double const x = z.re;
    double const y = z.im;
    return FromDouble<P>(std::sinh(x) * std::cos(y), std::cosh(x) * std::sin(y));
}

template <class P>
Cmplx<P> Cosh(Cmplx<P> z) {
    double const x = z.re;
    double const y = z.im;
    return FromDouble<P>(std::cosh(x) * std::cos(y), std::sinh(x) * std::sin(y));
}

// The single members round the denominator to single before dividing.
template <class P>
double TanDenominator(double d) {
    return double(Real<P>(d));
}

// Uses the double-angle form (sin 2x + i sinh 2y) / (cosh 2y + cos 2x), which needs one real
// denominator for both parts. For z = pi/4 it is 1 / (1 + 0) = 1.
template <class P>
Cmplx<P> Tan(Cmplx<P> z) {
    double const x2 = 2.0 * z.re;
    double const y2 = 2.0 * z.im;
    double const d = TanDenominator<P>(std::cosh(y2) + std::cos(x2));
    return FromDouble<P>(std::sin(x2) / d, std::sinh(y2) / d);
}

// Tan with the roles of the two parts exchanged: (sinh 2x + i sin 2y) / (cosh 2x + cos 2y).
template <class P>
Cmplx<P> Tanh(Cmplx<P> z) {
    double const x2 = 2.0 * z.re;
    double const y2 = 2.0 * z.im;
    double const d = TanDenominator<P>(std::cosh(x2) + std::cos(y2));
    return FromDouble<P>(std::sinh(x2) / d, std::sin(y2) / d);
}

// The tangent is rounded to Real<P> before Recip works on it in that type, so a single member does
// not get a cotangent computed in double throughout. Sec and Csc follow the same path.
template <class P>
Cmplx<P> Cot(Cmplx<P> z) {
    return Recip<P>(Tan<P>(z));
}

template <class P>
Cmplx<P> Sec(Cmplx<P> z) {
    return Recip<P>(Cos<P>(z));
}

template <class P>
Cmplx<P> Csc(Cmplx<P> z) {
    return Recip<P>(Sin<P>(z));
}

// The two overloads let the inverse functions call Widen for either layout; single to double is
// exact.
Complex128 Widen(Complex64 z) {
    return {z.re, z.im};
}

Complex128 Widen(Complex128 z) {
    return z;
}

// sqrt(1 - z^2), shared by the arc sine and the arc cosine.
Complex128 RootOfOneMinusSquare(Complex128 z) {
    double const x = z.re;
    double const y = z.im;
    // These are the parts of 1 - z^2, as z^2 is (x^2 - y^2) + 2xy i. For z = 0.6 the root is
    // sqrt(0.64) = 0.8.
    return Sqrt<DPrec>({1 - x * x + y * y, -2 * x * y});
}

// -i * log(iz + sqrt(1 - z^2)); the single member works in double.
template <class P>
Cmplx<P> Asin(Cmplx<P> z) {
    Complex128 const d = Widen(z);
    Complex128 const w = RootOfOneMinusSquare(d);
    // iz is -y + ix, hence the minus on d.im. Multiplying the logarithm by -i then maps (re, im)
    // to (im, -re). For z = 1, w is 0, the logarithm of i is i pi/2 and the result is pi/2.
    Complex128 const l = Logn<DPrec>({w.re - d.im, w.im + d.re});
    return FromDouble<P>(l.im, rt::Neg<DPrec>(l.re));
}

// -i * log(z + i * sqrt(1 - z^2)); the single member works in double.
template <class P>
Cmplx<P> Acos(Cmplx<P> z) {
    Complex128 const d = Widen(z);
    Complex128 const w = RootOfOneMinusSquare(d);
    // i * w is (-w.im, w.re), added to z here. For z = 1 the argument is 1, its logarithm 0, and
    // so is the result.
    Complex128 const l = Logn<DPrec>({d.re - w.im, d.im + w.re});
    return FromDouble<P>(l.im, rt::Neg<DPrec>(l.re));
}

// (log(1 + iz) - log(1 - iz)) / 2i. The single member turns a real part of -0
// into +0, so that both sides of the branch cut agree there.
template <class P>
Cmplx<P> Atan(Cmplx<P> z) {
    using T = Real<P>;
    T x = z.re;
    if constexpr (kIsSingle<P>) {
        if (x == 0) {
            x = 0;
        }
    }
    // 1 + iz is (1 - y) + ix, and 1 - iz is (1 + y) - ix.
    Cmplx<P> const p = Logn<P>({T(1) - z.im, x});
    Cmplx<P> const q = Logn<P>({T(1) + z.im, rt::Neg<P>(x)});
    // Dividing a + ib by 2i gives b/2 - i a/2, so the real part takes the difference of the angles
    // and the imaginary part has q.re first. For z = 1 the angles are pi/4 and -pi/4, giving pi/4.
    return {(p.im - q.im) / T(2), (q.re - p.re) / T(2)};
}

template <class P>
Cmplx<P> Asinh(Cmplx<P> z) {
    // asinh(z) is i * asin(-iz): -iz is (y, -x), and multiplying w by i gives (-w.im, w.re).
    Cmplx<P> const w = Asin<P>({z.im, rt::Neg<P>(z.re)});
    return {rt::Neg<P>(w.im), w.re};
}

// log(z + sqrt(z^2 - 1)) moved onto the principal branch; an imaginary part
// within the tolerance of a real logarithm near 0 goes to the upper half plane.
// The single member computes the logarithm in double.
template <class P>
Cmplx<P> Acosh(Cmplx<P> z) {
    using T = Real<P>;
    Complex128 const d = Widen(z);
    double const x = d.re;
    double const y = d.im;
    Complex128 const root = Sqrt<DPrec>({x * x - y * y - 1, 2 * x * y});
    Complex128 const l = Logn<DPrec>({root.re + x, root.im + y});
    T re = T(l.re);
    T im = T(l.im);
    // z + root and z - root have the product 1, so their logarithms are opposite and negating both
    // parts picks the one with a non-negative real part.
    if (!(re >= 0)) {
        re = rt::Neg<P>(re);
        im = rt::Neg<P>(im);
    }
    // This must follow the step above, whose negation it can undo. For z = 0.5 the logarithm is
    // about 0 + 1.047i; if rounding leaves its real part at -1e-16, that step turns the imaginary
    // part into -1.047 and this one restores 1.047.
    if (double(im) <= -kPi || !(double(re) >= 2e-16 || im >= 0)) {
        im = rt::Neg<P>(im);
    }
    return {re, im};
}

// Half of log(1 + z) - log(1 - z): z = 0.5 gives log(1.5 / 0.5) / 2, about 0.549.
template <class P>
Cmplx<P> Atanh(Cmplx<P> z) {
    using T = Real<P>;
    Cmplx<P> const p = Logn<P>({T(1) + z.re, z.im});
    Cmplx<P> const q = Logn<P>({T(1) - z.re, rt::Neg<P>(z.im)});
    return {(p.re - q.re) / T(2), (p.im - q.im) / T(2)};
}

template <class P>
Cmplx<P> Sinc(Cmplx<P> z) {
    // sin(z) / z would be 0 / 0 here, so the limit 1 is returned.
    if (z.re == 0 && z.im == 0) {
        return {Real<P>(1), Real<P>(0)};
    }
    return Div<P>(Sin<P>(z), z);
}

template <class P>
Pair<Cmplx<P>> SinCos(Cmplx<P> z) {
    return {Sin<P>(z), Cos<P>(z)};
}

// The first operand is the base: a = 2 and b = 8 give 3.
template <class P>
Cmplx<P> Logx(Cmplx<P> a, Cmplx<P> b) {
    return Div<P>(Logn<P>(b), Logn<P>(a));
}

// Computes a^b as e^(b log a). When b and the logarithm are both real, the real case in Mul keeps
// an infinite logarithm from bringing in a NaN angle.
template <class P>
Cmplx<P> Powx(Cmplx<P> a, Cmplx<P> b) {
    return Exp<P>(Mul<P>(b, Logn<P>(a)));
}

// The quotient is b / a, so the first operand is the denominator, the reverse of std::atan2(y, x).
template <class P>
Cmplx<P> Atan2(Cmplx<P> a, Cmplx<P> b) {
    return Atan<P>(Div<P>(b, a));
}

template <class P>
bool IsNan(Cmplx<P> z) {
    return rt::IsNan<P>(z.re) || rt::IsNan<P>(z.im);
}

template <class P>
bool EQ0(Cmplx<P> z) {
    return z.re == 0 && z.im == 0;
}

template <class P>
bool NE0(Cmplx<P> z) {
    return z.re != 0 || z.im != 0;
}

template <class P>
bool EQ(Cmplx<P> a, Cmplx<P> b) {
    return a.re == b.re && a.im == b.im;
}

// With a NaN in either operand NE is true and EQ false, so the two stay opposites; -0 and +0 count
// as equal.
template <class P>
bool NE(Cmplx<P> a, Cmplx<P> b) {
    return a.re != b.re || a.im != b.im;
}

template <class P>
Pair<Real<P>> PolarParts(Cmplx<P> z) {
    Cmplx<P> const p = ToPolar<P>(z);
    return {p.re, p.im};
}

template <class P>
Pair<Real<P>> ReIm(Cmplx<P> z) {
    return {z.re, z.im};
}

template <class P>
Cmplx<P> PolarToComplex(Real<P> m, Real<P> theta) {
    return FromPolar<P>({m, theta});
}

template <class P>
Cmplx<P> ReImToComplex(Real<P> x, Real<P> y) {
    return {x, y};
}

}  // namespace

// Fam names both the template and the exported function, with M pasted on as the member's suffix,
// so renaming a template above also renames its exports.
#define ZB_ONE(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, Cmplx<P>* r) { *r = Fam<P>(*z); }
#define ZB_TWO(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* a, Cmplx<P> const* b, Cmplx<P>* r) { *r = Fam<P>(*a, *b); }
#define ZB_TO_REAL(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, Real<P>* r) { *r = Fam<P>(*z); }
#define ZB_SCALE(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, int32_t const* n, Cmplx<P>* r) { *r = Fam<P>(*z, *n); }
// The real routine is handed to PartWise as a template argument, so Neg, Round, Ceil and Floor
// need no complex template of their own.
#define ZB_PART_WISE(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, Cmplx<P>* r) { *r = PartWise<P, rt::Fam<P>>(*z); }
#define ZB_ONE_TWO(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, Cmplx<P>* r1, Cmplx<P>* r2) { StorePair(Fam<P>(*z), r1, r2); }
#define ZB_TO_REALS(M, P, Fam) \
    void RTc##Fam##M(Cmplx<P> const* z, Real<P>* r1, Real<P>* r2) { StorePair(Fam<P>(*z), r1, r2); }
#define ZB_FROM_REALS(M, P, Fam) \
    void RTc##Fam##M(Real<P> const* a, Real<P> const* b, Cmplx<P>* r) { *r = Fam<P>(*a, *b); }
#define ZB_TEST_ONE(M, P, Fam) \
    int32_t RTc##Fam##M(Cmplx<P> const* z) { return Fam<P>(*z) ? 1 : 0; }
#define ZB_TEST_TWO(M, P, Fam) \
    int32_t RTc##Fam##M(Cmplx<P> const* a, Cmplx<P> const* b) { return Fam<P>(*a, *b) ? 1 : 0; }

extern "C" {

// The macro on each line fixes the exported signature and has to fit the operands and result of
// the template it wraps.
ZB_RT_MEMBERS(ZB_ONE, Recip)
ZB_RT_MEMBERS(ZB_ONE, Sin)
ZB_RT_MEMBERS(ZB_ONE, Cos)
ZB_RT_MEMBERS(ZB_ONE, Tan)
ZB_RT_MEMBERS(ZB_ONE, Cot)
ZB_RT_MEMBERS(ZB_ONE, Asin)
ZB_RT_MEMBERS(ZB_ONE, Acos)
ZB_RT_MEMBERS(ZB_ONE, Atan)
ZB_RT_MEMBERS(ZB_ONE, Sinh)
ZB_RT_MEMBERS(ZB_ONE, Cosh)
ZB_RT_MEMBERS(ZB_ONE, Tanh)
ZB_RT_MEMBERS(ZB_ONE, Asinh)
ZB_RT_MEMBERS(ZB_ONE, Acosh)
ZB_RT_MEMBERS(ZB_ONE, Atanh)
ZB_RT_MEMBERS(ZB_ONE, Sinc)
ZB_RT_MEMBERS(ZB_ONE_TWO, SinCos)
ZB_RT_MEMBERS(ZB_TWO, Add)
ZB_RT_MEMBERS(ZB_TWO, Mul)

ZB_RT_MEMBERS(ZB_TWO, Sub)
ZB_RT_MEMBERS(ZB_TWO, Div)
ZB_RT_MEMBERS(ZB_TO_REAL, Abs)
ZB_RT_MEMBERS(ZB_ONE, ToPolar)
ZB_RT_MEMBERS(ZB_ONE, FromPolar)
ZB_RT_MEMBERS(ZB_ONE, Conj)
ZB_RT_MEMBERS(ZB_PART_WISE, Neg)
ZB_RT_MEMBERS(ZB_PART_WISE, Round)
ZB_RT_MEMBERS(ZB_PART_WISE, Ceil)
ZB_RT_MEMBERS(ZB_PART_WISE, Floor)
ZB_RT_MEMBERS(ZB_ONE, Inc)
ZB_RT_MEMBERS(ZB_ONE, Dec)
ZB_RT_MEMBERS(ZB_SCALE, iScale)
ZB_RT_MEMBERS(ZB_ONE, Sqrt)
ZB_RT_MEMBERS(ZB_ONE, Logn)
ZB_RT_MEMBERS(ZB_ONE, Log10)
ZB_RT_MEMBERS(ZB_ONE, Log2)
ZB_RT_MEMBERS(ZB_ONE, Lognp1)
ZB_RT_MEMBERS(ZB_ONE, Exp)
ZB_RT_MEMBERS(ZB_ONE, Expm1)
ZB_RT_MEMBERS(ZB_ONE, Pow10)
ZB_RT_MEMBERS(ZB_ONE, Pow2)
ZB_RT_MEMBERS(ZB_ONE, Sign)
ZB_RT_MEMBERS(ZB_ONE, Sec)
ZB_RT_MEMBERS(ZB_ONE, Csc)
ZB_RT_MEMBERS(ZB_TWO, Logx)
ZB_RT_MEMBERS(ZB_TWO, Powx)
ZB_RT_MEMBERS(ZB_TWO, Atan2)
ZB_RT_MEMBERS(ZB_TEST_ONE, IsNan)
ZB_RT_MEMBERS(ZB_TEST_ONE, EQ0)
ZB_RT_MEMBERS(ZB_TEST_ONE, NE0)
ZB_RT_MEMBERS(ZB_TEST_TWO, EQ)
ZB_RT_MEMBERS(ZB_TEST_TWO, NE)
ZB_RT_MEMBERS(ZB_TO_REALS, PolarParts)
ZB_RT_MEMBERS(ZB_TO_REALS, ReIm)
ZB_RT_MEMBERS(ZB_FROM_REALS, PolarToComplex)
ZB_RT_MEMBERS(ZB_FROM_REALS, ReImToComplex)

}  // extern "C"
