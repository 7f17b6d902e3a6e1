/*
 * Checks floating-point and 64-bit integer routines that take their operands and results through
 * pointers. The aliasing tests put routine pointers in tables by signature, run each with separate
 * result storage, and require the same bits when a result overwrites an operand. The edge tests
 * run rows of inputs and expected results through Matches, covering signed zeros, infinities, NaN,
 * ties and range limits. Comparison, NaN and integer division tests follow, and a randomized test
 * holds rounding against a step-by-step reference. The suffixes S, D and X select a routine's
 * variant: S works on float, D and X on double.
 */
#include "manager/numeric/RealRT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "NumericExpect.h"

namespace ZB_FILE_LOCAL {

using numeric_test::AnyNaN;
using numeric_test::Bits;
using numeric_test::Exactly;
using numeric_test::Expect;
using numeric_test::FromBits;
using numeric_test::kInf;
using numeric_test::kQNaN;
using numeric_test::Matches;
using numeric_test::Near;
using numeric_test::SameBits;

// A specific NaN bit pattern, compared through Bits because a NaN never compares equal to itself.
constexpr uint64_t kEngineNaN = 0x7FFFFFFF00000000;
// The same NaN narrowed to float, which keeps the top 23 of the 52 fraction bits: 20 ones followed
// by 3 zeros, giving a fraction of 0x7FFFF8.
constexpr uint32_t kEngineSingleNaN = 0x7FFFFFF8;

template <class T>
using One = void (*)(T const*, T*);
template <class T>
using OneTwo = void (*)(T const*, T*, T*);
template <class T>
using Two = void (*)(T const*, T const*, T*);
template <class T>
using TwoTwo = void (*)(T const*, T const*, T*, T*);
template <class T>
using Test1 = int32_t (*)(T const*);
template <class T>
using Test2 = int32_t (*)(T const*, T const*);

// One routine in its three variants, sharing the signature template Sig. The d and x members have
// the same type, so swapping them in an initializer would still compile.
template <template <class> class Sig>
struct Family {
    char const* name;
    Sig<float> s;
    Sig<double> d;
    Sig<double> x;
};

// Pastes the family name into three routine names, in the order of the Family members:
// ZB_FAMILY(Abs) gives "Abs", RTfAbsS, RTfAbsD, RTfAbsX. A family fits these tables when all three
// variants exist with the same signature.
#define ZB_FAMILY(Fam) {#Fam, RTf##Fam##S, RTf##Fam##D, RTf##Fam##X}

Family<One> const kOneFamilies[] = {
    ZB_FAMILY(Abs),   ZB_FAMILY(Round), ZB_FAMILY(Neg),   ZB_FAMILY(Sqrt),  ZB_FAMILY(Logn),
    ZB_FAMILY(Log10), ZB_FAMILY(Log2),  ZB_FAMILY(Lognp1), ZB_FAMILY(Exp),  ZB_FAMILY(Expm1),
    ZB_FAMILY(Pow10), ZB_FAMILY(Pow2),  ZB_FAMILY(Recip), ZB_FAMILY(Ceil),  ZB_FAMILY(Floor),
    ZB_FAMILY(Inc),   ZB_FAMILY(Dec),   ZB_FAMILY(Sign),  ZB_FAMILY(Sin),   ZB_FAMILY(Cos),
    ZB_FAMILY(Tan),   ZB_FAMILY(Sec),   ZB_FAMILY(Csc),   ZB_FAMILY(Cot),   ZB_FAMILY(Asin),
    ZB_FAMILY(Acos),  ZB_FAMILY(Atan),  ZB_FAMILY(Sinh),  ZB_FAMILY(Cosh),  ZB_FAMILY(Tanh),
    ZB_FAMILY(Asinh), ZB_FAMILY(Acosh), ZB_FAMILY(Atanh), ZB_FAMILY(Sinc),
};
Family<OneTwo> const kOneTwoFamilies[] = {ZB_FAMILY(GetMantExp), ZB_FAMILY(SinCos)};
Family<Two> const kTwoFamilies[] = {
    ZB_FAMILY(Add),  ZB_FAMILY(Sub),  ZB_FAMILY(Mul),   ZB_FAMILY(Div), ZB_FAMILY(Logx),
    ZB_FAMILY(Powx), ZB_FAMILY(Atan2), ZB_FAMILY(Mod), ZB_FAMILY(Rem),
};
Family<TwoTwo> const kTwoTwoFamilies[] = {ZB_FAMILY(QRem), ZB_FAMILY(MaxMin)};

// Shared by the aliasing checks, which need no expected values: each routine is compared with
// itself, so operands outside its domain are useful too. Narrowed to float, 1e-300 becomes 0 while
// 3e38 stays finite. The last entry is a negative signaling NaN with its lowest fraction bit set.
double const kOperands[] = {0.0,  -0.0,  0.5,   -0.5,   1.0,     -1.0,   2.5,   -3.5,
                            0.1,  10.0,  1e-300, 1e300, 3e38,    -7.0,   0.75,  4503599627370497.0,
                            kInf, -kInf, kQNaN, FromBits(0xFFF4000000000001)};

// Gives the result its own storage, which makes this the reference run for CallAliased.
template <class T>
T Call(One<T> f, T x) {
    T r;
    f(&x, &r);
    return r;
}

// x is a by-value copy, so overwriting it leaves the caller's operand intact for the next call.
template <class T>
T CallAliased(One<T> f, T x) {
    f(&x, &x);
    return x;
}

// --- Results written over operands -----------------------------------------

template <class T>
void CheckOneAliasing(char const* name, One<T> f) {
    for (double operand : kOperands) {
        T const x = T(operand);
        // Compares bits rather than values, so a NaN matches an identical NaN and a change from +0
        // to -0 is caught.
        EXPECT_TRUE(SameBits(Call(f, x), CallAliased(f, x))) << name << "(" << operand << ")";
    }
}

TEST(RealRTAliasing, OneOperandRoutines) {
    for (auto const& fam : kOneFamilies) {
        CheckOneAliasing<float>(fam.name, fam.s);
        CheckOneAliasing<double>(fam.name, fam.d);
        CheckOneAliasing<double>(fam.name, fam.x);
    }
}

// Takes r1 and r2 from a run with separate storage, then places each result over the operand in
// turn, then omits each result with a null pointer. A routine that stores its first result and
// afterwards reads x again fails the first variant.
template <class T>
void CheckOneTwoAliasing(char const* name, OneTwo<T> f) {
    for (double operand : kOperands) {
        T const x = T(operand);
        T r1;
        T r2;
        f(&x, &r1, &r2);
        T a = x;
        T second;
        f(&a, &a, &second);
        EXPECT_TRUE(SameBits(a, r1) && SameBits(second, r2)) << name << " first over x " << operand;
        T b = x;
        T first;
        f(&b, &first, &b);
        EXPECT_TRUE(SameBits(first, r1) && SameBits(b, r2)) << name << " second over x " << operand;
        T only;
        // Either result address may be null; the other result must still come out with the same
        // bits.
        f(&x, nullptr, &only);
        EXPECT_TRUE(SameBits(only, r2)) << name << " without first";
        f(&x, &only, nullptr);
        EXPECT_TRUE(SameBits(only, r1)) << name << " without second";
    }
}

TEST(RealRTAliasing, OneOperandTwoResultRoutines) {
    for (auto const& fam : kOneTwoFamilies) {
        CheckOneTwoAliasing<float>(fam.name, fam.s);
        CheckOneTwoAliasing<double>(fam.name, fam.d);
        CheckOneTwoAliasing<double>(fam.name, fam.x);
    }
}

// Runs 20 first operands against 6 second ones and writes the result over a and over b separately,
// since a routine may finish with one operand before it stores and still need the other.
template <class T>
void CheckTwoAliasing(char const* name, Two<T> f) {
    for (double da : kOperands) {
        for (double db : {2.0, -0.0, 0.3, -kInf, kQNaN, 1e-300}) {
            T const a = T(da);
            T const b = T(db);
            T r;
            f(&a, &b, &r);
            // The copies are made afresh for each variant because the call destroys the operand it
            // writes over.
            T overA = a;
            f(&overA, &b, &overA);
            T overB = b;
            f(&a, &overB, &overB);
            EXPECT_TRUE(SameBits(overA, r)) << name << "(" << da << ", " << db << ") over a";
            EXPECT_TRUE(SameBits(overB, r)) << name << "(" << da << ", " << db << ") over b";
        }
    }
}

TEST(RealRTAliasing, TwoOperandRoutines) {
    for (auto const& fam : kTwoFamilies) {
        CheckTwoAliasing<float>(fam.name, fam.s);
        CheckTwoAliasing<double>(fam.name, fam.d);
        CheckTwoAliasing<double>(fam.name, fam.x);
    }
}

// Covers both ways of laying two results over two operands, then each result omitted. The operands
// pass through the call by address, so the routine has to load both before its first store.
template <class T>
void CheckTwoTwoAliasing(char const* name, TwoTwo<T> f) {
    for (double da : kOperands) {
        for (double db : {2.0, -0.0, 0.3, -kInf, kQNaN}) {
            T const a = T(da);
            T const b = T(db);
            T r1;
            T r2;
            f(&a, &b, &r1, &r2);
            T a1 = a;
            T b1 = b;
            f(&a1, &b1, &a1, &b1);
            EXPECT_TRUE(SameBits(a1, r1) && SameBits(b1, r2)) << name << "(" << da << ", " << db << ")";
            T a2 = a;
            T b2 = b;
            // The crossed layout puts the first result over b and the second over a. It catches a
            // routine that stores the first result and then reads b for the second, which the
            // straight layout would miss.
            f(&a2, &b2, &b2, &a2);
            EXPECT_TRUE(SameBits(b2, r1) && SameBits(a2, r2))
                << name << "(" << da << ", " << db << ") crossed";
            T only;
            f(&a, &b, nullptr, &only);
            EXPECT_TRUE(SameBits(only, r2)) << name << " without first";
            f(&a, &b, &only, nullptr);
            EXPECT_TRUE(SameBits(only, r1)) << name << " without second";
        }
    }
}

TEST(RealRTAliasing, TwoOperandTwoResultRoutines) {
    for (auto const& fam : kTwoTwoFamilies) {
        CheckTwoTwoAliasing<float>(fam.name, fam.s);
        CheckTwoTwoAliasing<double>(fam.name, fam.d);
        CheckTwoTwoAliasing<double>(fam.name, fam.x);
    }
}

// Kept apart from the tables because the second operand is an int32_t, which fits none of the
// signature aliases. With n = -1 the result is 3 * 2^-1 = 1.5.
TEST(RealRTAliasing, ScaleOverItsOperand) {
    double a = 3;
    int32_t const n = -1;
    RTfiScaleD(&a, &n, &a);
    EXPECT_EQ(a, 1.5);
    float s = 3;
    RTfiScaleS(&s, &n, &s);
    EXPECT_EQ(s, 1.5f);
}

// --- Edge cases -----------------------------------------------------------------

struct OneCase {
    char const* name;
    One<double> fn;
    double x;
    Expect expected;
};

// Expands to two initializers, the printed name and the routine, so one macro fills the first two
// fields of a row: ZB_D(Round) becomes "RoundD", RTfRoundD.
#define ZB_D(Fam) #Fam "D", RTf##Fam##D
#define ZB_X(Fam) #Fam "X", RTf##Fam##X

// Rounding ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and a zero result is +0
// even for a negative input. Lognp1 of 1e-20 must return 1e-20, although 1 + 1e-20 rounds to 1 and
// its log would be 0. Asinh of -1e8 guards against cancellation: in doubles, x + sqrt(x * x + 1)
// comes to 0 there, and its log to -inf.
TEST(RealRTEdges, OneOperandDouble) {
    OneCase const cases[] = {
        {ZB_D(Round), 2.5, Exactly(2)},
        {ZB_D(Round), 3.5, Exactly(4)},
        {ZB_D(Round), -2.5, Exactly(-2)},
        {ZB_D(Round), -3.5, Exactly(-4)},
        {ZB_D(Round), 0.5, Exactly(0)},
        {ZB_D(Round), -0.5, Exactly(0)},  // +0
        {ZB_D(Round), -0.0, Exactly(0)},  // +0
        {ZB_D(Round), -0.25, Exactly(0)},
        {ZB_D(Round), 1.5, Exactly(2)},
        {ZB_D(Round), 2.4, Exactly(2)},
        {ZB_D(Round), -2.6, Exactly(-3)},
        // The largest double below one half rounds to its nearest integer, 0.
        {ZB_D(Round), 0.49999999999999994, Exactly(0)},
        // Odd integers above 2^52 are already integral.
        {ZB_D(Round), 4503599627370497.0, Exactly(4503599627370497.0)},
        {ZB_D(Round), -4503599627370497.0, Exactly(-4503599627370497.0)},
        {ZB_D(Round), 4503599627370495.5, Exactly(4503599627370496.0)},
        {ZB_D(Round), 1e300, Exactly(1e300)},
        {ZB_D(Round), kInf, Exactly(kInf)},
        {ZB_D(Round), -kInf, Exactly(-kInf)},
        {ZB_D(Round), kQNaN, AnyNaN()},
        {ZB_D(Ceil), -kInf, Exactly(-kInf)},
        {ZB_D(Ceil), -0.5, Exactly(-0.0)},
        {ZB_D(Floor), kInf, Exactly(kInf)},
        {ZB_D(Floor), -0.5, Exactly(-1)},
        {ZB_D(Sign), -0.0, Exactly(0)},
        {ZB_D(Sign), 0.0, Exactly(0)},
        {ZB_D(Sign), -7, Exactly(-1)},
        {ZB_D(Sign), 1e-300, Exactly(1)},
        {ZB_D(Sign), -kInf, Exactly(-1)},
        {ZB_D(Sign), kQNaN, Exactly(FromBits(kEngineNaN))},
        {ZB_D(Logn), 0.0, Exactly(-kInf)},
        {ZB_D(Logn), -0.0, Exactly(-kInf)},
        {ZB_D(Logn), -1, AnyNaN()},
        {ZB_D(Logn), std::numbers::e, Near(1)},
        {ZB_D(Logn), kInf, Exactly(kInf)},
        {ZB_X(Logn), 0.0, Exactly(-kInf)},
        {ZB_X(Logn), -1, AnyNaN()},
        {ZB_D(Log2), 8, Near(3)},
        {ZB_D(Log10), 1000, Near(3)},
        {ZB_D(Lognp1), 1e-20, Exactly(1e-20)},
        {ZB_X(Lognp1), 1e-20, Exactly(1e-20)},
        {ZB_D(Expm1), 0, Exactly(0)},
        {ZB_D(Pow10), 3, Near(1000)},
        {ZB_D(Pow2), -1, Exactly(0.5)},
        {ZB_D(Recip), 4, Exactly(0.25)},
        {ZB_D(Recip), -0.0, Exactly(-kInf)},
        {ZB_D(Inc), -1, Exactly(0)},
        {ZB_D(Dec), 1, Exactly(0)},
        {ZB_D(Neg), 0.0, Exactly(-0.0)},
        {ZB_D(Neg), -0.0, Exactly(0.0)},
        {ZB_D(Abs), -0.0, Exactly(0.0)},
        {ZB_D(Sinc), 0.0, Exactly(1)},
        {ZB_D(Sinc), -0.0, Exactly(1)},
        {ZB_D(Sinc), std::numbers::pi / 2, Near(2 / std::numbers::pi)},
        {ZB_X(Sinc), 0.0, Exactly(1)},
        {ZB_D(Sec), 0, Exactly(1)},
        {ZB_D(Csc), std::numbers::pi / 2, Exactly(1)},
        {ZB_D(Cot), std::numbers::pi / 4, Near(1)},
        {ZB_D(Asinh), 0, Exactly(0)},
        {ZB_D(Asinh), 2, Near(std::asinh(2.0))},
        {ZB_D(Asinh), -2, Near(std::asinh(-2.0))},
        {ZB_D(Asinh), -1e8, Near(std::asinh(-1e8))},
        {ZB_D(Asinh), kQNaN, AnyNaN()},
        {ZB_D(Acosh), 1, Exactly(0)},
        {ZB_D(Acosh), 3, Near(std::acosh(3.0))},
        {ZB_D(Acosh), 0.5, AnyNaN()},
        {ZB_D(Atanh), 0.5, Near(std::atanh(0.5))},
        {ZB_D(Atanh), 1, Exactly(kInf)},  // no domain test: 0.5 * log(2 / 0)
        {ZB_D(Atanh), 2, AnyNaN()},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Matches(Call(c.fn, c.x), c.expected)) << c.name << "(" << c.x << ")";
        // The same expectation holds with the result written over the operand, so each row checks
        // value and aliasing together.
        EXPECT_TRUE(Matches(CallAliased(c.fn, c.x), c.expected)) << c.name << "(" << c.x << ") aliased";
    }
}

// Operands are float, but the expected value stays a double inside Expect; each literal here has
// to survive narrowing back to float.
struct OneCaseS {
    char const* name;
    One<float> fn;
    float x;
    Expect expected;
};

#define ZB_S(Fam) #Fam "S", RTf##Fam##S

// The limits move to float's precision: 8388609 is 2^23 + 1 and already integral, and 8388607.5 is
// a tie that goes to the even 8388608. The Sin and Exp rows expect the double result rounded once
// to float. The Asinh result is near -19.1, where a tolerance of 1e-7 admits about 1.9e-6, roughly
// one float step.
TEST(RealRTEdges, OneOperandSingle) {
    OneCaseS const cases[] = {
        {ZB_S(Round), 0.49999997f, Exactly(0)},
        {ZB_S(Round), 2.5f, Exactly(2)},
        {ZB_S(Round), 3.5f, Exactly(4)},
        {ZB_S(Round), -0.5f, Exactly(0)},
        {ZB_S(Round), 8388609.0f, Exactly(8388609.0)},
        {ZB_S(Round), 8388607.5f, Exactly(8388608.0)},
        {ZB_S(Round), std::numeric_limits<float>::infinity(), Exactly(kInf)},
        {ZB_S(Ceil), -std::numeric_limits<float>::infinity(), Exactly(-kInf)},
        {ZB_S(Sign), -0.0f, Exactly(0)},
        {ZB_S(Logn), 0.0f, Exactly(-kInf)},
        {ZB_S(Logn), -0.0f, Exactly(-kInf)},
        {ZB_S(Sinc), 0.0f, Exactly(1)},
        {ZB_S(Lognp1), 1e-20f, Exactly(double(1e-20f))},
        {ZB_S(Sin), 0.5f, Exactly(double(float(std::sin(double(0.5f)))))},
        {ZB_S(Exp), 1.0f, Exactly(double(float(std::exp(1.0))))},
        {ZB_S(Asinh), -1e8f, Near(std::asinh(-1e8), 1e-7)},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Matches(Call(c.fn, c.x), c.expected)) << c.name << "(" << c.x << ")";
        EXPECT_TRUE(Matches(CallAliased(c.fn, c.x), c.expected)) << c.name << "(" << c.x << ") aliased";
    }
}

// Compares raw bits because Matches accepts any NaN for an expected NaN. It covers both a NaN made
// from a bad argument, the log of -1, and one replacing a NaN operand in Sign.
TEST(RealRTEdges, SingleMembersReturnTheRoundedEngineNaN) {
    float const minusOne = -1;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float r = 0;
    RTfLognS(&minusOne, &r);
    EXPECT_EQ(Bits(r), kEngineSingleNaN);
    RTfSignS(&nan, &r);
    EXPECT_EQ(Bits(r), kEngineSingleNaN);
    double d = 0;
    double const dMinusOne = -1;
    RTfLognD(&dMinusOne, &d);
    EXPECT_EQ(Bits(d), kEngineNaN);
}

// Negation must change the sign bit and nothing else. The float operand is a signaling NaN, its
// quiet bit 0x00400000 being clear, and the result has to stay signaling; an operation that quiets
// NaNs would set that bit and fail.
TEST(RealRTEdges, NegFlipsTheSignOfNaN) {
    double const nan = FromBits(0x7FF8000000000123);
    double r = 0;
    RTfNegD(&nan, &r);
    EXPECT_EQ(Bits(r), uint64_t{0xFFF8000000000123});
    float const snan = std::bit_cast<float>(uint32_t{0xFFA00001});
    float s = 0;
    RTfNegS(&snan, &s);
    EXPECT_EQ(Bits(s), uint32_t{0x7FA00001});
}

// The D and X variants must agree to the bit, while the comparison with std::log1p leaves room for
// rounding. The allowance is 2e-16 while the logarithm's magnitude is at most 1 and grows with it
// above: for x = -0.9 the result is about -2.3, so it is about 4.6e-16.
TEST(RealRTEdges, LognOfOnePlusAgreesAcrossMembers) {
    for (double x : {-0.9, -0.75, -0.5, -1e-9, 0.0, 1e-12, 0.3, 0.75, 0.8, 5.0}) {
        EXPECT_TRUE(SameBits(Call(RTfLognp1D, x), Call(RTfLognp1X, x))) << x;
        EXPECT_NEAR(Call(RTfLognp1D, x), std::log1p(x), 2e-16 * std::fmax(1, std::fabs(std::log1p(x))))
            << x;
    }
}

struct MantExpCase {
    double x;
    Expect mantissa;
    Expect exponent;
};

// The mantissa keeps the sign of x and has a magnitude in [1, 2), so 12 is 1.5 * 2^3 and -0.75 is
// -1.5 * 2^-1. Subnormals are normalized as well: the smallest one gives 1 and -1074. A zero is
// returned in both results with its sign, while an infinity keeps its sign in the mantissa and
// gets an exponent of +inf.
TEST(RealRTEdges, MantissaAndExponent) {
    MantExpCase const cases[] = {
        {12, Exactly(1.5), Exactly(3)},
        {-0.75, Exactly(-1.5), Exactly(-1)},
        {1, Exactly(1), Exactly(0)},
        {0.0, Exactly(0.0), Exactly(0.0)},
        {-0.0, Exactly(-0.0), Exactly(-0.0)},
        {-kInf, Exactly(-kInf), Exactly(kInf)},
        {kInf, Exactly(kInf), Exactly(kInf)},
        {kQNaN, AnyNaN(), AnyNaN()},
        {FromBits(1), Exactly(1), Exactly(-1074)},
        {std::numeric_limits<double>::max(), Exactly(2 - 0x1p-52), Exactly(1023)},
    };
    for (auto const& c : cases) {
        for (auto fn : {RTfGetMantExpD, RTfGetMantExpX}) {
            // No row expects 7, so a result the routine leaves unwritten shows up as a mismatch.
            double m = 7;
            double e = 7;
            fn(&c.x, &m, &e);
            EXPECT_TRUE(Matches(m, c.mantissa)) << "mantissa of " << c.x;
            EXPECT_TRUE(Matches(e, c.exponent)) << "exponent of " << c.x;
        }
        float const xs = float(c.x);
        // Keeps the rows whose value is a normal float. Zeros, NaN, infinities and values outside
        // float's normal range are skipped, since the check below rebuilds x from a finite
        // mantissa and exponent.
        if (std::isfinite(xs) && xs != 0 && std::fabs(c.x) >= std::numeric_limits<float>::min()) {
            float m = 7;
            float e = 7;
            RTfGetMantExpS(&xs, &m, &e);
            EXPECT_EQ(std::ldexp(double(m), int(e)), double(xs)) << xs;
            EXPECT_TRUE(std::fabs(m) >= 1 && std::fabs(m) < 2) << xs;
        }
    }
    // Checked by hand because the loop skips infinities for the float variant.
    float const minusInf = -std::numeric_limits<float>::infinity();
    float m = 0;
    float e = 0;
    RTfGetMantExpS(&minusInf, &m, &e);
    EXPECT_EQ(m, minusInf);
    EXPECT_EQ(e, std::numeric_limits<float>::infinity());
}

// Demands exact equality with std::sin and std::cos, not closeness, so computing the pair together
// may not change either result.
TEST(RealRTEdges, SinCosComputesBoth) {
    double const x = 0.7;
    double s = 0;
    double c = 0;
    RTfSinCosD(&x, &s, &c);
    EXPECT_EQ(s, std::sin(0.7));
    EXPECT_EQ(c, std::cos(0.7));
}

struct TwoCase {
    char const* name;
    Two<double> fn;
    double a;
    double b;
    Expect expected;
};

// Mod takes the sign of the dividend and Rem that of the divisor: for 7 and -2 they give 1 and -1.
// Logx takes the base first, so (2, 8) gives 3. Atan2 takes x before y, the reverse of std::atan2:
// (0, 1) is the point straight up and gives pi/2.
TEST(RealRTEdges, TwoOperandDouble) {
    TwoCase const cases[] = {
        {ZB_D(Mod), -7, 2, Exactly(-1)},
        {ZB_D(Mod), 7, -2, Exactly(1)},
        {ZB_D(Mod), 1, 0, AnyNaN()},
        {ZB_D(Rem), 7, -2, Exactly(-1)},
        {ZB_D(Rem), -7, 2, Exactly(1)},
        {ZB_D(Rem), 6, 3, Exactly(0)},
        {ZB_D(Rem), 1, 0, AnyNaN()},
        {ZB_D(Logx), 2, 8, Near(3)},
        {ZB_D(Logx), 10, 1e-3, Near(-3)},
        {ZB_D(Atan2), 0, 1, Near(std::numbers::pi / 2)},
        {ZB_D(Atan2), -1, 0, Near(std::numbers::pi)},
        {ZB_D(Atan2), 1, -1, Near(-std::numbers::pi / 4)},
        {ZB_D(Powx), 2, 10, Exactly(1024)},
        {ZB_D(Powx), -8, 1.0 / 3, AnyNaN()},
        {ZB_D(Add), 0.1, 0.2, Exactly(0.1 + 0.2)},
        {ZB_D(Sub), kInf, kInf, AnyNaN()},
        {ZB_D(Mul), -0.0, 5, Exactly(-0.0)},
        {ZB_D(Div), 1, -0.0, Exactly(-kInf)},
        {ZB_D(Div), 0, 0, AnyNaN()},
    };
    for (auto const& c : cases) {
        double r = 99;
        c.fn(&c.a, &c.b, &r);
        EXPECT_TRUE(Matches(r, c.expected)) << c.name << "(" << c.a << ", " << c.b << ")";
        double a = c.a;
        c.fn(&a, &c.b, &a);
        EXPECT_TRUE(Matches(a, c.expected)) << c.name << "(" << c.a << ", " << c.b << ") over a";
    }
}

// There is nothing to compare here; the test passes when both calls return without touching the
// null address.
TEST(RealRTEdges, ModSkipsANullResult) {
    double const a = 5;
    double const b = 3;
    RTfModD(&a, &b, nullptr);
    float const as = 5;
    float const bs = 3;
    RTfModS(&as, &bs, nullptr);
}

// The result has to be right whenever it is representable, even if 2^n is not: 2^600 scaled by
// -1100 is 2^-500, though 2^-1100 is below the smallest double. Results beyond the range become
// infinity or zero, and -1 scaled by -1074 is the smallest negative subnormal.
TEST(RealRTEdges, ScaleByPowerOfTwo) {
    struct Case {
        double a;
        int32_t n;
        Expect expected;
    } const cases[] = {
        {3, -1, Exactly(1.5)},
        {1, 10, Exactly(1024)},
        {-1, -1074, Exactly(-FromBits(1))},
        // pow(2, n) alone would overflow or underflow here.
        {0x1p600, -1100, Exactly(0x1p-500)},
        {0x1p-600, 1100, Exactly(0x1p500)},
        {1, 2000, Exactly(kInf)},
        {1, -2000, Exactly(0)},
        {kQNaN, 3, AnyNaN()},
    };
    for (auto const& c : cases) {
        double r = 0;
        RTfiScaleD(&c.a, &c.n, &r);
        EXPECT_TRUE(Matches(r, c.expected)) << c.a << " * 2^" << c.n;
        RTfiScaleX(&c.a, &c.n, &r);
        EXPECT_TRUE(Matches(r, c.expected)) << c.a << " * 2^" << c.n << " (X)";
    }
    // The float counterpart of those rows: 2^-200 is too small for a float, but 2^100 * 2^-200 =
    // 2^-100 is a normal one.
    float const a = 0x1p100f;
    int32_t const n = -200;
    float r = 0;
    RTfiScaleS(&a, &n, &r);
    EXPECT_EQ(r, 0x1p-100f);
}

struct TwoTwoCase {
    char const* name;
    TwoTwo<double> fn;
    double a;
    double b;
    Expect first;
    Expect second;
};

// The quotient is floored and the remainder follows from it: -7 / 2 is -3.5, which floors to -4,
// leaving -7 + 8 = 1. For MaxMin a NaN in either position makes both results NaN. Zeros of
// opposite sign count as equal, and both results then take the first operand, sign included.
TEST(RealRTEdges, QuotientRemainderAndMaxMin) {
    TwoTwoCase const cases[] = {
        {ZB_D(QRem), -7, 2, Exactly(-4), Exactly(1)},
        {ZB_D(QRem), 7, -2, Exactly(-4), Exactly(-1)},
        {ZB_D(QRem), 7, 2, Exactly(3), Exactly(1)},
        {ZB_D(QRem), 1, 0, Exactly(kInf), AnyNaN()},
        {ZB_D(QRem), 0, 0, AnyNaN(), AnyNaN()},
        {ZB_X(QRem), -7, 2, Exactly(-4), Exactly(1)},
        {ZB_D(MaxMin), 1, kQNaN, Exactly(FromBits(kEngineNaN)), Exactly(FromBits(kEngineNaN))},
        {ZB_D(MaxMin), kQNaN, 1, AnyNaN(), AnyNaN()},
        {ZB_D(MaxMin), -0.0, 0.0, Exactly(-0.0), Exactly(-0.0)},
        {ZB_D(MaxMin), 0.0, -0.0, Exactly(0.0), Exactly(0.0)},
        {ZB_D(MaxMin), 3, 2, Exactly(3), Exactly(2)},
        {ZB_D(MaxMin), -kInf, 2, Exactly(2), Exactly(-kInf)},
        {ZB_X(MaxMin), 1, kQNaN, AnyNaN(), AnyNaN()},
    };
    for (auto const& c : cases) {
        double r1 = 99;
        double r2 = 99;
        c.fn(&c.a, &c.b, &r1, &r2);
        EXPECT_TRUE(Matches(r1, c.first)) << c.name << "(" << c.a << ", " << c.b << ") first";
        EXPECT_TRUE(Matches(r2, c.second)) << c.name << "(" << c.a << ", " << c.b << ") second";
    }
}

// With one address for both results the later store wins. The expected -4 is the quotient, where
// the opposite order would leave the remainder 1.
TEST(RealRTEdges, QRemWritesTheQuotientLastToASharedAddress) {
    double const a = -7;
    double const b = 2;
    double both = 0;
    RTfQRemD(&a, &b, &both, &both);
    EXPECT_EQ(both, -4);
}

// --- Tests and comparisons --------------------------------------------------------

TEST(RealRTTests, ZeroTestsAgainstNaNAndSignedZeros) {
    // The fields after x are the expected results of ==, !=, >=, <=, > and < against zero. NaN
    // satisfies != alone, and -0 behaves exactly like +0.
    struct Case {
        double x;
        int32_t eq, ne, ge, le, gt, lt;
    } const cases[] = {
        {kQNaN, 0, 1, 0, 0, 0, 0}, {0.0, 1, 0, 1, 1, 0, 0},  {-0.0, 1, 0, 1, 1, 0, 0},
        {2.0, 0, 1, 1, 0, 1, 0},   {-kInf, 0, 1, 0, 1, 0, 1}, {FromBits(1), 0, 1, 1, 0, 1, 0},
    };
    for (auto const& c : cases) {
        float const s = float(c.x);
        EXPECT_EQ(RTfEQ0D(&c.x), c.eq) << c.x;
        EXPECT_EQ(RTfNE0D(&c.x), c.ne) << c.x;
        EXPECT_EQ(RTfGE0D(&c.x), c.ge) << c.x;
        EXPECT_EQ(RTfLE0D(&c.x), c.le) << c.x;
        EXPECT_EQ(RTfGT0D(&c.x), c.gt) << c.x;
        EXPECT_EQ(RTfLT0D(&c.x), c.lt) << c.x;
        EXPECT_EQ(RTfNE0X(&c.x), c.ne) << c.x;
        EXPECT_EQ(RTfLT0X(&c.x), c.lt) << c.x;
        // The float checks leave out the smallest subnormal double: it narrows to 0, for which the
        // expectations of its row would be wrong.
        if (c.x == 0 || !std::isfinite(c.x) || std::fabs(c.x) > 1) {
            EXPECT_EQ(RTfEQ0S(&s), c.eq) << c.x;
            EXPECT_EQ(RTfGE0S(&s), c.ge) << c.x;
            EXPECT_EQ(RTfLE0S(&s), c.le) << c.x;
        }
    }
}

// The order of the members matters: the tables fill them by position and the structured binding in
// the test names them by position. All six share one type, so a swap would compile.
struct CompareMembers {
    Test2<double> eq, ne, ge, le, gt, lt;
};
CompareMembers const kCompareMembers[] = {
    {RTfEQD, RTfNED, RTfGED, RTfLED, RTfGTD, RTfLTD},
    {RTfEQX, RTfNEX, RTfGEX, RTfLEX, RTfGTX, RTfLTX},
};

// A NaN on either side, or on both, makes every comparison 0 except !=, which is 1. Infinities of
// the same sign compare equal.
TEST(RealRTTests, ComparisonsAreUnorderedWithNaN) {
    struct Case {
        double a, b;
        int32_t eq, ne, ge, le, gt, lt;
    } const cases[] = {
        {1, 2, 0, 1, 0, 1, 0, 1},        {2, 1, 0, 1, 1, 0, 1, 0},   {-0.0, 0.0, 1, 0, 1, 1, 0, 0},
        {kQNaN, 1, 0, 1, 0, 0, 0, 0},    {1, kQNaN, 0, 1, 0, 0, 0, 0}, {kQNaN, kQNaN, 0, 1, 0, 0, 0, 0},
        {kInf, kInf, 1, 0, 1, 1, 0, 0},  {-kInf, 1e308, 0, 1, 0, 1, 0, 1},
    };
    for (auto const& c : cases) {
        for (auto const& [eq, ne, ge, le, gt, lt] : kCompareMembers) {
            EXPECT_EQ(eq(&c.a, &c.b), c.eq) << c.a << " == " << c.b;
            EXPECT_EQ(ne(&c.a, &c.b), c.ne) << c.a << " != " << c.b;
            EXPECT_EQ(ge(&c.a, &c.b), c.ge) << c.a << " >= " << c.b;
            EXPECT_EQ(le(&c.a, &c.b), c.le) << c.a << " <= " << c.b;
            EXPECT_EQ(gt(&c.a, &c.b), c.gt) << c.a << " > " << c.b;
            EXPECT_EQ(lt(&c.a, &c.b), c.lt) << c.a << " < " << c.b;
        }
        // The rows keep their expected results after narrowing. 1e308 exceeds float's range and
        // becomes infinity, but -inf is still less than it and unequal to it.
        float const as = float(c.a);
        float const bs = float(c.b);
        EXPECT_EQ(RTfNES(&as, &bs), c.ne) << c.a << " != " << c.b;
        EXPECT_EQ(RTfLTS(&as, &bs), c.lt) << c.a << " < " << c.b;
    }
}

// A NaN has all exponent bits set and a nonzero fraction, whatever its sign. The pattern ending in
// 1 has just the lowest fraction bit set, so a test that looked at the upper 32 bits alone would
// take it for infinity. Infinities and the subnormal 1e-310 must give 0.
TEST(RealRTTests, IsNanByBits) {
    for (uint64_t bits : {uint64_t{0x7FF8000000000000}, uint64_t{0xFFF8000000000000},
                          uint64_t{0x7FF0000000000001}, kEngineNaN}) {
        double const v = FromBits(bits);
        EXPECT_EQ(RTfIsNanD(&v), 1) << std::hex << bits;
        EXPECT_EQ(RTfIsNanX(&v), 1) << std::hex << bits;
    }
    for (double v : {0.0, -kInf, kInf, 1e-310}) {
        EXPECT_EQ(RTfIsNanD(&v), 0) << v;
    }
    float const s = std::bit_cast<float>(uint32_t{0xFF800001});
    float const inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(RTfIsNanS(&s), 1);
    EXPECT_EQ(RTfIsNanS(&inf), 0);
}

// --- 64-bit integer quotient and remainder ------------------------------------------

TEST(RealRTIntegers, SignedFlooredDivision) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The quotient is floored and a nonzero remainder has the divisor's sign: -7 / 2 gives -4 and
    // 1, and 7 / -2 gives -4 and -1. A zero divisor gives quotient 0 and returns the dividend as
    // the remainder. kMin / -1 would be 2^63, which int64_t cannot hold, and is expected to give
    // kMin with remainder 0.
    struct Case {
        int64_t a, b, q, r;
    } const cases[] = {
        {-7, 2, -4, 1},  {7, -2, -4, -1}, {7, 0, 0, 7},       {-7, -2, 3, -1},  {7, 2, 3, 1},
        {6, 3, 2, 0},    {-6, 3, -2, 0},  {kMin, -1, kMin, 0}, {kMin, 1, kMin, 0}, {kMax, -1, -kMax, 0},
        {kMin, 0, 0, kMin}, {kMin, kMax, -2, kMax - 1}, {0, -5, 0, 0},
    };
    for (auto const& c : cases) {
        int64_t q = 99;
        int64_t r = 99;
        EXPECT_EQ(RTQRemiQ(&c.a, &c.b, &q, &r), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(q, c.q) << c.a << " / " << c.b;
        EXPECT_EQ(r, c.r) << c.a << " % " << c.b;
        // The quotient is still returned when neither result has an address.
        EXPECT_EQ(RTQRemiQ(&c.a, &c.b, nullptr, nullptr), c.q);
        int64_t a = c.a;
        int64_t b = c.b;
        // The return value is not needed here; the point is that both operands are read before
        // either is overwritten.
        RTQRemiQ(&a, &b, &a, &b);
        EXPECT_EQ(a, c.q) << "aliased " << c.a << " / " << c.b;
        EXPECT_EQ(b, c.r) << "aliased " << c.a << " % " << c.b;
    }
}

TEST(RealRTIntegers, UnsignedDivision) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        uint64_t a, b, q, r;
    } const cases[] = {
        {7, 0, 0, 7}, {7, 2, 3, 1}, {kMax, 2, kMax / 2, 1}, {kMax, kMax, 1, 0}, {0, 3, 0, 0},
    };
    for (auto const& c : cases) {
        uint64_t q = 99;
        uint64_t r = 99;
        EXPECT_EQ(RTQRemuQ(&c.a, &c.b, &q, &r), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(q, c.q);
        EXPECT_EQ(r, c.r);
        uint64_t r2 = 99;
        // Unlike the signed routine, this one returns 0 when the quotient address is null,
        // whatever the quotient is; the remainder is still written.
        EXPECT_EQ(RTQRemuQ(&c.a, &c.b, nullptr, &r2), 0u) << "no quotient address";
        EXPECT_EQ(r2, c.r);
        uint64_t a = c.a;
        uint64_t b = c.b;
        RTQRemuQ(&a, &b, &b, &a);
        EXPECT_EQ(b, c.q) << "crossed";
        EXPECT_EQ(a, c.r) << "crossed";
    }
}

// The rounding steps spelled out in double and single arithmetic.
template <class T>
T ReferenceRound(T x) {
    if (std::isinf(x)) {
        return x;
    }
    // Adding a half and flooring rounds ties upward, so 2.5 first becomes 3 and 3.5 becomes 4. A
    // negative input above -0.5 lands on +0.
    T const t = T(std::floor(double(x) + 0.5));
    // A distance of exactly one half marks a tie, and halving, flooring and doubling picks the
    // even neighbour: 3 becomes 2 * floor(1.5) = 2, while 4 stays 4. For 0.49999999999999994 the
    // sum above rounds up to 1, but 1 - x rounds to 0.5, so the tie branch brings it back to 0.
    if (std::fabs(T(t - x)) == T(0.5)) {
        return T(2) * T(std::floor(double(T(t * T(0.5)))));
    }
    return t;
}

// An xorshift step. The state must start nonzero, because zero maps to itself. The caller's state
// is advanced in place, so a fixed starting value gives the same operands on every run.
uint64_t Next(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

TEST(RealRTRounding, MatchesTheStepsBelowTheIntegralRange) {
    uint64_t state = 0x1234567887654321;
    for (int i = 0; i < 300000; ++i) {
        uint64_t const r = Next(state);
        // Magnitudes from 2^-20 to 2^52, every fourth one a half.
        double x = std::ldexp(double(r >> 11) * 0x1p-53, int(r % 73) - 20);
        // Random values would seldom hit a tie, so two bits of r turn about a quarter of them into
        // one.
        if ((r & 0x300) == 0) {
            x = std::floor(x) + 0.5;
        }
        if (r & 0x8000) {
            x = -x;
        }
        if (!(std::fabs(x) < 0x1p52)) {
            continue;
        }
        double out = 0;
        RTfRoundD(&x, &out);
        ASSERT_TRUE(SameBits(out, ReferenceRound(x))) << x;
        // A second reference, independent of the steps above: in the default rounding mode
        // nearbyint also sends ties to even. It returns -0 for inputs such as -0.25, and adding
        // 0.0 turns that into the +0 the routine gives.
        ASSERT_TRUE(SameBits(out, std::nearbyint(x) + 0.0)) << x;
        // Narrowing can round x to a different value, even to an integer, so the float result is
        // checked against a reference computed from xs and not from x.
        float const xs = float(x);
        float outS = 0;
        RTfRoundS(&xs, &outS);
        ASSERT_TRUE(SameBits(outS, ReferenceRound(xs))) << xs;
    }
}

}  // namespace ZB_FILE_LOCAL
