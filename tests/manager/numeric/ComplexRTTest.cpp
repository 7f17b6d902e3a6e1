/*
 * Runs the RTc complex routines in their S, D and X forms and compares the results with
 * separate-output calls, hand-computed values or std::complex. The family tables feed templated
 * checkers that call each routine once into a fresh result and again with the result written over
 * an operand; the two must agree bit for bit. The edge tests instead hold fixed operands with an
 * expectation for each part, because signed zeros, infinities and NaNs often differ between the
 * real and the imaginary side. Operands and results travel by pointer throughout, which is what
 * makes overlap between them possible.
 */
#include "manager/numeric/ComplexRT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "NumericExpect.h"

namespace ZB_FILE_LOCAL {

using numeric_test::AnyNaN;
using numeric_test::Bits;
using numeric_test::Exactly;
using numeric_test::Expect;
using numeric_test::kInf;
using numeric_test::kQNaN;
using numeric_test::Matches;
using numeric_test::Near;
using numeric_test::SameBits;

constexpr double kPi = std::numbers::pi;

// Signature of a routine with one operand: the operand comes first, the result last. The result
// pointer may equal the operand pointer, which the aliasing tests rely on.
template <class C>
using One = void (*)(C const*, C*);
template <class C>
using Two = void (*)(C const*, C const*, C*);

// One table row. Sig is a template so that the same struct serves routines of one and of two
// operands. The d and x members have the same type, so swapping them would still compile.
template <template <class> class Sig>
struct Family {
    char const* name;
    Sig<Complex64> s;
    Sig<Complex128> d;
    Sig<Complex128> x;
};

// Builds a row from the bare family name: Sin becomes "Sin", RTcSinS, RTcSinD, RTcSinX. The order
// must follow the fields of Family. A family that lacks one of the three forms cannot be listed
// this way.
#define ZB_FAMILY(Fam) {#Fam, RTc##Fam##S, RTc##Fam##D, RTc##Fam##X}

Family<One> const kOneFamilies[] = {
    ZB_FAMILY(Recip), ZB_FAMILY(Sin),     ZB_FAMILY(Cos),       ZB_FAMILY(Tan),    ZB_FAMILY(Cot),
    ZB_FAMILY(Asin),  ZB_FAMILY(Acos),    ZB_FAMILY(Atan),      ZB_FAMILY(Sinh),   ZB_FAMILY(Cosh),
    ZB_FAMILY(Tanh),  ZB_FAMILY(Asinh),   ZB_FAMILY(Acosh),     ZB_FAMILY(Atanh),  ZB_FAMILY(Sinc),
    ZB_FAMILY(ToPolar), ZB_FAMILY(FromPolar), ZB_FAMILY(Conj),  ZB_FAMILY(Neg),    ZB_FAMILY(Round),
    ZB_FAMILY(Ceil),  ZB_FAMILY(Floor),   ZB_FAMILY(Inc),       ZB_FAMILY(Dec),    ZB_FAMILY(Sqrt),
    ZB_FAMILY(Logn),  ZB_FAMILY(Log10),   ZB_FAMILY(Log2),      ZB_FAMILY(Lognp1), ZB_FAMILY(Exp),
    ZB_FAMILY(Expm1), ZB_FAMILY(Pow10),   ZB_FAMILY(Pow2),      ZB_FAMILY(Sign),   ZB_FAMILY(Sec),
    ZB_FAMILY(Csc),
};
// These take the operands in the order a, b. The order matters for Sub, Div, Logx, Powx and Atan2,
// so the checkers overwrite a and b separately.
Family<Two> const kTwoFamilies[] = {
    ZB_FAMILY(Add), ZB_FAMILY(Mul), ZB_FAMILY(Sub), ZB_FAMILY(Div),
    ZB_FAMILY(Logx), ZB_FAMILY(Powx), ZB_FAMILY(Atan2),
};

// Mixes both signs of zero, points on the axes, infinities, NaN in either part and very uneven
// magnitudes. Narrowed to single, 1e200 becomes infinity and -1e-300 becomes -0, so the S forms
// see further special values from the same list.
Complex128 const kOperands[] = {
    {0, 0},       {-0.0, 0},    {0, -0.0},   {1, 0},      {-2, 0},    {0.5, 0},
    {3, 4},       {-1.5, 2.5},  {0.2, -0.7}, {kInf, 0},   {0, kInf},  {-kInf, 1},
    {kQNaN, 1},   {1, kQNaN},   {1e200, 1},  {-0.0, 2},   {2, -1e-300},
};

// Compares representations, since == would reject two identical NaN results and would accept -0
// where +0 was produced.
template <class C>
bool SameComplex(C const& a, C const& b) {
    return SameBits(a.re, b.re) && SameBits(a.im, b.im);
}

// Takes the part type from C itself, so one list of doubles serves both widths. The explicit
// conversions are needed because brace initialisation refuses an implicit double to float. For
// Complex128 they change nothing.
template <class C>
C Narrow(Complex128 z) {
    return {decltype(C::re)(z.re), decltype(C::im)(z.im)};
}

// Gives the reference result: r is a separate object, so nothing the routine writes can disturb
// the operand it is still reading.
template <class C>
C Call(One<C> f, C z) {
    C r;
    f(&z, &r);
    return r;
}

// --- Results written over operands -----------------------------------------

template <class C>
void CheckOneAliasing(char const* name, One<C> f) {
    for (Complex128 const& operand : kOperands) {
        C const z = Narrow<C>(operand);
        C const r = Call(f, z);
        C over = z;
        // Fails for a routine that stores the real part before it has finished reading the
        // operand, because the imaginary part would then be computed from the new value.
        f(&over, &over);
        EXPECT_TRUE(SameComplex(r, over)) << name << "(" << operand.re << ", " << operand.im << ")";
    }
}

TEST(ComplexRTAliasing, OneOperandRoutines) {
    for (auto const& fam : kOneFamilies) {
        CheckOneAliasing<Complex64>(fam.name, fam.s);
        CheckOneAliasing<Complex128>(fam.name, fam.d);
        CheckOneAliasing<Complex128>(fam.name, fam.x);
    }
}

// Runs 17 values of a against 5 of b and compares three kinds of overlap with separate-output
// results. For Mul with a = (-1.5, 2.5) and b = (-1, 3) the product is (-6, -7); storing -6 over
// a.re too early would turn the imaginary part into -6 * 3 + 2.5 * -1 = -20.5.
template <class C>
void CheckTwoAliasing(char const* name, Two<C> f) {
    for (Complex128 const& da : kOperands) {
        for (Complex128 const& db : {Complex128{2, 0}, Complex128{-1, 3}, Complex128{0, 0},
                                     Complex128{kQNaN, 0}, Complex128{0.5, -kInf}}) {
            C const a = Narrow<C>(da);
            C const b = Narrow<C>(db);
            C r;
            f(&a, &b, &r);
            C overA = a;
            f(&overA, &b, &overA);
            C overB = b;
            f(&a, &overB, &overB);
            // Here both operands and the result are one object, so the reference is f(a, a) in r2
            // and not r, which was computed from b.
            C same = a;
            f(&same, &same, &same);
            C r2;
            f(&a, &a, &r2);
            EXPECT_TRUE(SameComplex(r, overA)) << name << " over a (" << da.re << ", " << da.im << ")";
            EXPECT_TRUE(SameComplex(r, overB)) << name << " over b (" << da.re << ", " << da.im << ")";
            EXPECT_TRUE(SameComplex(r2, same)) << name << " all shared (" << da.re << ", " << da.im << ")";
        }
    }
}

TEST(ComplexRTAliasing, TwoOperandRoutines) {
    for (auto const& fam : kTwoFamilies) {
        CheckTwoAliasing<Complex64>(fam.name, fam.s);
        CheckTwoAliasing<Complex128>(fam.name, fam.d);
        CheckTwoAliasing<Complex128>(fam.name, fam.x);
    }
}

// This routine has two results, and either of them may lie over the operand. Each order is tried
// because a sine stored first could spoil the cosine, and the other way round.
TEST(ComplexRTAliasing, SinCosOverItsOperand) {
    Complex128 const z{0.3, -0.4};
    Complex128 s;
    Complex128 c;
    RTcSinCosD(&z, &s, &c);
    Complex128 a = z;
    Complex128 other;
    RTcSinCosD(&a, &a, &other);
    EXPECT_TRUE(SameComplex(a, s));
    EXPECT_TRUE(SameComplex(other, c));
    Complex128 b = z;
    RTcSinCosD(&b, &other, &b);
    EXPECT_TRUE(SameComplex(other, s));
    EXPECT_TRUE(SameComplex(b, c));
    // A null result pointer skips that output. At this point other still holds the sine, so a
    // match with c shows that the cosine was really written; the next call reverses the roles.
    RTcSinCosD(&z, nullptr, &other);
    EXPECT_TRUE(SameComplex(other, c));
    RTcSinCosD(&z, &other, nullptr);
    EXPECT_TRUE(SameComplex(other, s));
}

// --- Edge cases -----------------------------------------------------------------

struct ComplexCase {
    char const* name;
    One<Complex128> fn;
    Complex128 z;
    Expect re;
    Expect im;
};

// Expands to two initialisers, the name and the function, which fill the first two fields of
// ComplexCase. ZB_D(Sinc) gives "SincD", RTcSincD.
#define ZB_D(Fam) #Fam "D", RTc##Fam##D
#define ZB_X(Fam) #Fam "X", RTc##Fam##X

// Pins results that a direct formula would miss or that depend on rounding. Sinc at zero is 1
// although sin(z) / z is 0 / 0 there, and Sign of zero is zero for the same reason. ToPolar passes
// a zero operand through with its signs, where atan2(0, -0) would give pi. Round takes halves to
// the even neighbour: 2.5 gives 2 and -3.5 gives -4.
TEST(ComplexRTEdges, OneOperandDouble) {
    // As a double this lies just below the true pi / 2, so its cosine is about 6e-17 and not zero.
    // FromPolar of (inf, halfPi) therefore has two infinite parts. Likewise sin(kPi) is a tiny
    // positive number, which makes the imaginary part for (inf, kPi) infinite. An angle of exactly
    // 0 gives a zero imaginary part, where inf * sin(0) would be NaN.
    double const halfPi = kPi / 2;
    ComplexCase const cases[] = {
        {ZB_D(Sinc), {0, 0}, Exactly(1), Exactly(0)},
        {ZB_X(Sinc), {0, 0}, Exactly(1), Exactly(0)},
        {ZB_D(Sinc), {-0.0, -0.0}, Exactly(1), Exactly(0)},
        {ZB_D(Recip), {0, 0}, AnyNaN(), AnyNaN()},
        {ZB_D(Recip), {2, 0}, Exactly(0.5), Exactly(-0.0)},
        {ZB_X(Recip), {2, 0}, Exactly(0.5), Exactly(-0.0)},
        {ZB_D(Recip), {3, 4}, Near(0.12), Near(-0.16)},
        {ZB_X(Recip), {3, 4}, Near(0.12), Near(-0.16)},
        {ZB_D(Sqrt), {-4, 0}, Near(0, 1e-15), Near(2)},
        {ZB_D(Sqrt), {0, 0}, Exactly(0), Exactly(0)},
        {ZB_D(Sqrt), {3, 4}, Near(2), Near(1)},
        {ZB_D(Logn), {0, 0}, Exactly(-kInf), Exactly(0)},
        {ZB_D(Logn), {-1, 0}, Exactly(0), Near(kPi)},
        {ZB_D(Log10), {-100, 0}, Near(2), Near(kPi / std::numbers::ln10)},
        {ZB_D(Log2), {0, 8}, Near(3), Near(halfPi / std::numbers::ln2)},
        {ZB_D(Acosh), {1, 0}, Exactly(0), Exactly(0)},
        {ZB_D(Acosh), {0.5, 0}, Near(0, 2e-16), Near(kPi / 3)},
        {ZB_D(Acosh), {-2, 0}, Near(1.3169578969248166), Near(kPi)},
        {ZB_X(Acosh), {-2, 0}, Near(1.3169578969248166), Near(kPi)},
        {ZB_D(FromPolar), {kInf, halfPi}, Exactly(kInf), Exactly(kInf)},
        {ZB_D(FromPolar), {kInf, 0}, Exactly(kInf), Exactly(0)},
        {ZB_D(FromPolar), {-kInf, 0}, Exactly(-kInf), Exactly(0)},
        {ZB_D(FromPolar), {kInf, kPi}, Exactly(-kInf), Exactly(kInf)},
        {ZB_D(FromPolar), {2, halfPi}, Near(0, 1e-15), Exactly(2)},
        {ZB_D(ToPolar), {-0.0, 0}, Exactly(-0.0), Exactly(0)},
        {ZB_D(ToPolar), {0, -0.0}, Exactly(0), Exactly(-0.0)},
        {ZB_D(ToPolar), {-3, 0}, Exactly(3), Near(kPi)},
        {ZB_D(ToPolar), {3e200, 4e200}, Exactly(kInf), Near(std::atan2(4.0, 3.0))},
        {ZB_D(Sign), {3, 4}, Near(0.6), Near(0.8)},
        {ZB_D(Sign), {0, 0}, Exactly(0), Exactly(0)},
        {ZB_D(Sign), {kQNaN, 1}, AnyNaN(), AnyNaN()},
        {ZB_D(Conj), {1, 0}, Exactly(1), Exactly(-0.0)},
        {ZB_D(Neg), {0, -0.0}, Exactly(-0.0), Exactly(0)},
        {ZB_D(Round), {2.5, -3.5}, Exactly(2), Exactly(-4)},
        {ZB_D(Ceil), {0.2, -0.2}, Exactly(1), Exactly(-0.0)},
        {ZB_D(Floor), {0.2, -0.2}, Exactly(0), Exactly(-1)},
        {ZB_D(Inc), {1, 2}, Exactly(2), Exactly(2)},
        {ZB_D(Dec), {1, 2}, Exactly(0), Exactly(2)},
        {ZB_D(Exp), {0, kPi}, Exactly(-1), Near(0, 1e-15)},
        {ZB_D(Exp), {-kInf, 0}, Exactly(0), Exactly(0)},
        {ZB_D(Expm1), {0, 0}, Exactly(0), Exactly(0)},
        {ZB_D(Pow10), {2, 0}, Near(100), Exactly(0)},
        {ZB_D(Pow2), {3, 0}, Exactly(8), Exactly(0)},
        {ZB_D(Lognp1), {-1, 0}, Exactly(-kInf), Exactly(0)},
        {ZB_D(Tan), {0.5, 400}, Exactly(0), AnyNaN()},  // cosh(800) overflows
        {ZB_D(Tanh), {400, 0}, AnyNaN(), Exactly(0)},
    };
    for (auto const& c : cases) {
        // No case expects 99, so a part that the routine leaves unwritten shows up as a mismatch.
        Complex128 r{99, 99};
        c.fn(&c.z, &r);
        EXPECT_TRUE(Matches(r.re, c.re)) << c.name << "(" << c.z.re << ", " << c.z.im << ") re";
        EXPECT_TRUE(Matches(r.im, c.im)) << c.name << "(" << c.z.re << ", " << c.z.im << ") im";
        // The same expectations are applied to an overwritten operand, which covers special values
        // that kOperands does not contain.
        Complex128 over = c.z;
        c.fn(&over, &over);
        EXPECT_TRUE(Matches(over.re, c.re)) << c.name << "(" << c.z.re << ", " << c.z.im << ") re aliased";
        EXPECT_TRUE(Matches(over.im, c.im)) << c.name << "(" << c.z.re << ", " << c.z.im << ") im aliased";
    }
}

// The direct quotient would be 0 / 0. The bit comparison also demands +0 in the imaginary part,
// which an ordinary == could not tell from -0.
TEST(ComplexRTEdges, SincOfZeroInSingle) {
    Complex64 const z{0, 0};
    Complex64 r{9, 9};
    RTcSincS(&z, &r);
    EXPECT_EQ(Bits(r.re), Bits(1.0f));
    EXPECT_EQ(Bits(r.im), Bits(0.0f));
}

// When both imaginary parts are zero, of either sign, the product is the plain real one. The
// general formula would give inf * 0 + 0 * 2 = NaN as the imaginary part of (inf, 0) * (2, 0).
// With (inf, 1) the general formula applies and that NaN is expected. An ordinary case is (1, 2) *
// (3, 4) = (3 - 8, 4 + 6) = (-5, 10).
TEST(ComplexRTEdges, ProductOfRealsHasAZeroImaginaryPart) {
    struct Case {
        Complex128 a, b;
        Expect re, im;
    } const cases[] = {
        {{kInf, 0}, {2, 0}, Exactly(kInf), Exactly(0)},
        {{kInf, -0.0}, {-2, 0}, Exactly(-kInf), Exactly(0)},
        {{1, 2}, {3, 4}, Exactly(-5), Exactly(10)},
        {{kInf, 1}, {2, 0}, Exactly(kInf), AnyNaN()},  // inf * 0 in the textbook form
        {{0, 1}, {0, 1}, Exactly(-1), Exactly(0)},
    };
    for (auto const& c : cases) {
        Complex128 r;
        RTcMulD(&c.a, &c.b, &r);
        EXPECT_TRUE(Matches(r.re, c.re)) << c.a.re << "," << c.a.im << " * " << c.b.re << "," << c.b.im;
        EXPECT_TRUE(Matches(r.im, c.im)) << c.a.re << "," << c.a.im << " * " << c.b.re << "," << c.b.im;
        // The operands used here are small integers, zeros and infinities, which float holds
        // exactly, so the expectations for double apply unchanged.
        Complex64 const as{float(c.a.re), float(c.a.im)};
        Complex64 const bs{float(c.b.re), float(c.b.im)};
        Complex64 rs;
        RTcMulS(&as, &bs, &rs);
        EXPECT_TRUE(Matches(rs.re, c.re));
        EXPECT_TRUE(Matches(rs.im, c.im));
    }
}

// The squares of 3e200 and 4e200 exceed the double range, so the result is infinity even though
// the true magnitude, 5e200, would fit. A routine that scales as std::hypot does would fail here.
// For (3, 4) the sum is 25 and the root exactly 5.
TEST(ComplexRTEdges, MagnitudeIsNotScaled) {
    Complex128 const big{3e200, 4e200};
    double r = 0;
    RTcAbsD(&big, &r);
    EXPECT_EQ(r, kInf);
    Complex128 const z{3, 4};
    RTcAbsD(&z, &r);
    EXPECT_EQ(r, 5);
    Complex64 const zs{3, 4};
    float rs = 0;
    RTcAbsS(&zs, &rs);
    EXPECT_EQ(rs, 5.0f);
}

// The cut of the arc tangent runs along the imaginary axis beyond i and -i, so at 2i the sign of a
// zero real part picks the side: +pi/2 or -pi/2. The imaginary part is ln((2 + 1) / (2 - 1)) / 2 =
// ln(3) / 2 on both sides.
TEST(ComplexRTEdges, ArcTangentOnTheBranchCut) {
    // The single member turns -0 into +0; the double member keeps the sign.
    Complex64 const minusS{-0.0f, 2};
    Complex64 const plusS{0.0f, 2};
    Complex64 rm;
    Complex64 rp;
    RTcAtanS(&minusS, &rm);
    RTcAtanS(&plusS, &rp);
    EXPECT_TRUE(SameComplex(rm, rp));
    EXPECT_NEAR(rp.re, kPi / 2, 1e-6);
    EXPECT_NEAR(rp.im, std::log(3.0) / 2, 1e-6);

    Complex128 const minusD{-0.0, 2};
    Complex128 const plusD{0.0, 2};
    Complex128 dm;
    Complex128 dp;
    RTcAtanD(&minusD, &dm);
    RTcAtanD(&plusD, &dp);
    EXPECT_NEAR(dp.re, kPi / 2, 1e-15);
    EXPECT_NEAR(dm.re, -kPi / 2, 1e-15);
    EXPECT_EQ(dm.im, dp.im);
}

// Off the branch cuts the routines agree with the textbook functions.
TEST(ComplexRTEdges, AgreesWithStdComplexAwayFromBranchCuts) {
    using Cx = std::complex<double>;
    // Pairs a routine with its reference. The lambdas capture nothing, so they convert to plain
    // function pointers, and they settle which overload of the std function is meant.
    struct Fn {
        char const* name;
        One<Complex128> fn;
        Cx (*reference)(Cx);
    } const fns[] = {
        {"Sin", RTcSinD, [](Cx z) { return std::sin(z); }},
        {"Cos", RTcCosD, [](Cx z) { return std::cos(z); }},
        {"Tan", RTcTanD, [](Cx z) { return std::tan(z); }},
        {"Cot", RTcCotD, [](Cx z) { return 1.0 / std::tan(z); }},
        {"Sec", RTcSecD, [](Cx z) { return 1.0 / std::cos(z); }},
        {"Csc", RTcCscD, [](Cx z) { return 1.0 / std::sin(z); }},
        {"Sinh", RTcSinhD, [](Cx z) { return std::sinh(z); }},
        {"Cosh", RTcCoshD, [](Cx z) { return std::cosh(z); }},
        {"Tanh", RTcTanhD, [](Cx z) { return std::tanh(z); }},
        {"Asin", RTcAsinD, [](Cx z) { return std::asin(z); }},
        {"Acos", RTcAcosD, [](Cx z) { return std::acos(z); }},
        {"Atan", RTcAtanD, [](Cx z) { return std::atan(z); }},
        {"Asinh", RTcAsinhD, [](Cx z) { return std::asinh(z); }},
        {"Acosh", RTcAcoshD, [](Cx z) { return std::acosh(z); }},
        {"Acosh X", RTcAcoshX, [](Cx z) { return std::acosh(z); }},
        {"Atanh", RTcAtanhD, [](Cx z) { return std::atanh(z); }},
        {"Sqrt", RTcSqrtD, [](Cx z) { return std::sqrt(z); }},
        {"Logn", RTcLognD, [](Cx z) { return std::log(z); }},
        {"Log10", RTcLog10D, [](Cx z) { return std::log10(z); }},
        {"Log2", RTcLog2D, [](Cx z) { return std::log(z) / std::numbers::ln2; }},
        {"Lognp1", RTcLognp1D, [](Cx z) { return std::log(1.0 + z); }},
        {"Exp", RTcExpD, [](Cx z) { return std::exp(z); }},
        {"Expm1", RTcExpm1D, [](Cx z) { return std::exp(z) - 1.0; }},
        {"Pow10", RTcPow10D, [](Cx z) { return std::pow(10.0, z); }},
        {"Pow2", RTcPow2D, [](Cx z) { return std::pow(2.0, z); }},
        {"Recip", RTcRecipD, [](Cx z) { return 1.0 / z; }},
        {"Sign", RTcSignD, [](Cx z) { return z / std::abs(z); }},
        {"Sinc", RTcSincD, [](Cx z) { return std::sin(z) / z; }},
    };
    // Both parts of every point are nonzero. That keeps them off the axes, where the cuts of these
    // functions lie, and away from zero, where Recip, Cot, Csc, Sign and Sinc would divide by
    // zero.
    Cx const points[] = {{0.3, 0.4}, {-0.7, 0.2}, {1.5, -2.0}, {-2.5, -0.6}, {0.1, 3.0}, {2.0, 0.5}};
    for (auto const& f : fns) {
        for (Cx const& p : points) {
            Complex128 const z{p.real(), p.imag()};
            Complex128 r;
            f.fn(&z, &r);
            Cx const want = f.reference(p);
            // Relative to the result when its magnitude exceeds 1 and absolute below that. Pow10
            // at (2, 0.5) has magnitude 100, so each part may be off by 1e-10.
            double const tol = 1e-12 * std::fmax(1.0, std::abs(want));
            EXPECT_NEAR(r.re, want.real(), tol) << f.name << p;
            EXPECT_NEAR(r.im, want.imag(), tol) << f.name << p;
        }
    }
}

// Also fixes the operand order. Logx takes the base first, so it is log(b) / log(a). Atan2 is the
// arc tangent of b / a, the second operand over the first, with no correction for the quadrant:
// equal operands give atan(1) = pi / 4 even for (-0.7, 0.2).
TEST(ComplexRTEdges, TwoOperandRoutinesAgreeWithStdComplex) {
    using Cx = std::complex<double>;
    struct Fn {
        char const* name;
        Two<Complex128> fn;
        Cx (*reference)(Cx, Cx);
    } const fns[] = {
        {"Add", RTcAddD, [](Cx a, Cx b) { return a + b; }},
        {"Sub", RTcSubD, [](Cx a, Cx b) { return a - b; }},
        {"Mul", RTcMulD, [](Cx a, Cx b) { return a * b; }},
        {"Div", RTcDivD, [](Cx a, Cx b) { return a / b; }},
        {"Logx", RTcLogxD, [](Cx a, Cx b) { return std::log(b) / std::log(a); }},
        {"Powx", RTcPowxD, [](Cx a, Cx b) { return std::pow(a, b); }},
        {"Atan2", RTcAtan2D, [](Cx a, Cx b) { return std::atan(b / a); }},
    };
    Cx const points[] = {{0.3, 0.4}, {-0.7, 0.2}, {1.5, -2.0}, {2.0, 0.5}};
    for (auto const& f : fns) {
        for (Cx const& pa : points) {
            for (Cx const& pb : points) {
                Complex128 const a{pa.real(), pa.imag()};
                Complex128 const b{pb.real(), pb.imag()};
                Complex128 r;
                f.fn(&a, &b, &r);
                Cx const want = f.reference(pa, pb);
                double const tol = 1e-12 * std::fmax(1.0, std::abs(want));
                EXPECT_NEAR(r.re, want.real(), tol) << f.name << pa << pb;
                EXPECT_NEAR(r.im, want.imag(), tol) << f.name << pa << pb;
            }
        }
    }
}

// The single results must be the double results rounded once to float, down to the last bit. Work
// carried out in float would usually miss that, so no tolerance is given.
TEST(ComplexRTEdges, SingleMembersRoundTheDoubleEvaluation) {
    Complex64 const z{0.3f, -1.2f};
    // Widens the float values, which is exact. Writing 0.3 and -1.2 as doubles would give the D
    // form slightly different operands.
    Complex128 const zd{double(z.re), double(z.im)};
    struct Members {
        char const* name;
        One<Complex64> s;
        One<Complex128> d;
    } const members[] = {
        {"Sin", RTcSinS, RTcSinD},    {"Cos", RTcCosS, RTcCosD},   {"Sinh", RTcSinhS, RTcSinhD},
        {"Cosh", RTcCoshS, RTcCoshD}, {"Asin", RTcAsinS, RTcAsinD}, {"Acos", RTcAcosS, RTcAcosD},
    };
    for (auto const& [name, fs, fd] : members) {
        Complex64 rs;
        Complex128 rd;
        fs(&z, &rs);
        fd(&zd, &rd);
        EXPECT_EQ(Bits(rs.re), Bits(float(rd.re))) << name;
        EXPECT_EQ(Bits(rs.im), Bits(float(rd.im))) << name;
    }
}

// The integer acts as a power of two and applies to both parts: n = 2 multiplies by 4, so 3
// becomes 12 and -5 becomes -20.
TEST(ComplexRTEdges, ScaleEachPart) {
    Complex128 const z{3, -5};
    int32_t const n = 2;
    Complex128 r;
    RTciScaleD(&z, &n, &r);
    EXPECT_EQ(r.re, 12);
    EXPECT_EQ(r.im, -20);
    Complex128 over = z;
    RTciScaleD(&over, &n, &over);
    EXPECT_TRUE(SameComplex(over, r));
}

// --- Tests -------------------------------------------------------------------------

TEST(ComplexRTTests, NaNZeroAndEquality) {
    // A NaN in either part makes the whole value NaN. Equality with zero needs both parts to be
    // zero, of either sign. ne0 is the exact opposite of eq0, so it is 1 for a NaN operand.
    struct Case {
        Complex128 z;
        int32_t isNan, eq0, ne0;
    } const cases[] = {
        {{0, 0}, 0, 1, 0},     {{-0.0, 0}, 0, 1, 0},   {{0, 1}, 0, 0, 1},
        {{kQNaN, 0}, 1, 0, 1}, {{0, kQNaN}, 1, 0, 1},  {{kInf, 0}, 0, 0, 1},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(RTcIsNanD(&c.z), c.isNan) << c.z.re << "," << c.z.im;
        EXPECT_EQ(RTcEQ0D(&c.z), c.eq0) << c.z.re << "," << c.z.im;
        EXPECT_EQ(RTcNE0D(&c.z), c.ne0) << c.z.re << "," << c.z.im;
        EXPECT_EQ(RTcNE0X(&c.z), c.ne0) << c.z.re << "," << c.z.im;
        Complex64 const s{float(c.z.re), float(c.z.im)};
        EXPECT_EQ(RTcIsNanS(&s), c.isNan);
        EXPECT_EQ(RTcEQ0S(&s), c.eq0);
    }
    Complex128 const a{1, 2};
    Complex128 const b{1, 2};
    Complex128 const c{1, -2};
    // Compared with itself below: a NaN part makes a value unequal even to the same object, so EQ
    // cannot take a shortcut on equal pointers.
    Complex128 const n{1, kQNaN};
    EXPECT_EQ(RTcEQD(&a, &b), 1);
    EXPECT_EQ(RTcNED(&a, &b), 0);
    EXPECT_EQ(RTcEQD(&a, &c), 0);
    EXPECT_EQ(RTcNED(&a, &c), 1);
    EXPECT_EQ(RTcEQD(&n, &n), 0);
    EXPECT_EQ(RTcNED(&n, &n), 1);
}

// --- Parts and polar pairs ----------------------------------------------------------

TEST(ComplexRTParts, SplitAndJoin) {
    Complex128 const z{3, 4};
    double m = 0;
    double theta = 0;
    RTcPolarPartsD(&z, &m, &theta);
    EXPECT_EQ(m, 5);
    EXPECT_DOUBLE_EQ(theta, std::atan2(4.0, 3.0));
    // Either output can be left out with a null pointer. These two calls write theta and m again,
    // and the join further down uses those values.
    RTcPolarPartsD(&z, nullptr, &theta);
    RTcPolarPartsD(&z, &m, nullptr);
    double re = 0;
    double im = 0;
    RTcReImD(&z, &re, &im);
    EXPECT_EQ(re, 3);
    EXPECT_EQ(im, 4);
    RTcReImD(&z, nullptr, nullptr);

    Complex128 r;
    // The reverse trip goes through the cosine and sine of a rounded angle, so it is compared with
    // a tolerance, whereas joining re and im is a plain copy and must be exact.
    RTcPolarToComplexD(&m, &theta, &r);
    EXPECT_NEAR(r.re, 3, 1e-15);
    EXPECT_NEAR(r.im, 4, 1e-15);
    RTcReImToComplexD(&re, &im, &r);
    EXPECT_EQ(r.re, 3);
    EXPECT_EQ(r.im, 4);

    float const ms = 2;
    float const ts = 0;
    Complex64 rs;
    RTcPolarToComplexS(&ms, &ts, &rs);
    EXPECT_EQ(rs.re, 2.0f);
    EXPECT_EQ(rs.im, 0.0f);
}

}  // namespace ZB_FILE_LOCAL
