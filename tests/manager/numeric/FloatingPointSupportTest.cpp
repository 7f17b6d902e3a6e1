/*
 * Pins the bit patterns of the floating-point constants and the results of two
 * polar-to-rectangular conversions. Both conversions work in place: the magnitude is replaced by
 * the real part and the angle by the imaginary part. PolarToRectInfSafe also returns 1 for the
 * infinite magnitudes tried here and 0 for the finite ones, where it must agree exactly with
 * PolarToRect.
 */
#include "manager/numeric/FloatingPointSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace ZB_FILE_LOCAL {


TEST(FloatingPointConstants, BitPatterns) {
    EXPECT_EQ(InitFloatingPointConstants(), 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(SInfinity), 0x7F800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(SNegInfinity), 0xFF800000u);
    struct Case {
        char const* name;
        double value;
        uint64_t bits;
    };
    Case const cases[] = {
        {"DInfinity", DInfinity, 0x7FF0000000000000},
        {"DNegInfinity", DNegInfinity, 0xFFF0000000000000},
        {"EInfinity", EInfinity, 0x7FF0000000000000},
        {"ENegInfinity", ENegInfinity, 0xFFF0000000000000},
        {"ENaN", ENaN, 0x7FFFFFFF00000000},
        {"DNaN", DNaN, 0x7FFFFFFF00000000},
    };
    // Comparing bits lets the NaN rows match, since a NaN never equals itself, and it fixes the
    // NaN's sign and payload too.
    for (Case const& c : cases)
        EXPECT_EQ(std::bit_cast<uint64_t>(c.value), c.bits) << c.name;
    EXPECT_EQ(UnInitFloatingPointConstants(), 0);
}

TEST(FloatingPointConstants, Values) {
    // Volatile makes the division happen at run time instead of being folded by the compiler.
    volatile double zero = 0.0;
    EXPECT_NE(DNaN, DNaN);
    EXPECT_TRUE(std::isnan(ENaN));
    EXPECT_EQ(DInfinity, 1.0 / zero);
    EXPECT_EQ(DNegInfinity, -1.0 / zero);
    EXPECT_EQ(SInfinity, float(DInfinity));
}

struct PolarCase {
    char const* what;
    double r, theta;
    double re, im;
    int32_t result;
};

TEST(PolarToRect, PlainConversion) {
    double r = 2, theta = 0;
    PolarToRect(&r, &theta);
    EXPECT_EQ(r, 2.0);
    EXPECT_EQ(theta, 0.0);

    r = 2;
    theta = std::numbers::pi / 2;
    PolarToRect(&r, &theta);
    // The double nearest pi/2 has a cosine of about 6.1e-17, so twice that is left instead of
    // zero.
    EXPECT_NEAR(r, 1.2e-16, 1e-17);
    EXPECT_EQ(theta, 2.0);

    // No special cases: an infinite magnitude along an axis gives a NaN part.
    r = DInfinity;
    theta = 0;
    PolarToRect(&r, &theta);
    EXPECT_EQ(r, DInfinity);
    EXPECT_TRUE(std::isnan(theta));
}

TEST(PolarToRect, InfinitySafeCases) {
    double const inf = DInfinity;
    double const pi = std::numbers::pi;
    PolarCase const cases[] = {
        {"+inf at 0", inf, 0, inf, 0, 1},
        {"+inf at -0", inf, -0.0, inf, -0.0, 1},
        // sin(pi) in double precision is not zero.
        {"+inf at pi", inf, pi, -inf, inf, 1},
        {"-inf at 0", -inf, 0, -inf, 0, 1},
        {"+inf at 3pi/2 has a nonzero cosine", inf, 3 * pi / 2, -inf, -inf, 1},
        {"+inf at pi/4", inf, pi / 4, inf, inf, 1},
        {"finite magnitude", 2, pi / 3, 2 * std::cos(pi / 3), 2 * std::sin(pi / 3), 0},
    };
    for (PolarCase const& c : cases) {
        double r = c.r, theta = c.theta;
        EXPECT_EQ(PolarToRectInfSafe(&r, &theta), c.result) << c.what;
        EXPECT_EQ(r, c.re) << c.what;
        EXPECT_EQ(theta, c.im) << c.what;
        // 0.0 == -0.0 holds, so only the sign bit tells the "+inf at -0" row from the "+inf at 0"
        // row.
        EXPECT_EQ(std::signbit(theta), std::signbit(c.im)) << c.what;
    }
}

TEST(PolarToRect, InfinitySafeNaNAngleGivesProducts) {
    double r = DInfinity, theta = DNaN;
    // The result is 1 even though both parts come out as NaN: it reflects the infinite magnitude,
    // not a usable answer.
    EXPECT_EQ(PolarToRectInfSafe(&r, &theta), 1);
    EXPECT_TRUE(std::isnan(r));
    EXPECT_TRUE(std::isnan(theta));
}

TEST(PolarToRect, FiniteMatchesPlain) {
    for (double theta0 : {0.0, 0.5, 1.0, -2.5, 3.0, 100.0}) {
        double r1 = 3.5, t1 = theta0, r2 = 3.5, t2 = theta0;
        PolarToRect(&r1, &t1);
        EXPECT_EQ(PolarToRectInfSafe(&r2, &t2), 0);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(t1, t2);
    }
}

}  // namespace ZB_FILE_LOCAL
