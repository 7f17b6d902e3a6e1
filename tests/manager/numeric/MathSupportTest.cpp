/*
 * Compares the engine's math functions with exact values, with the standard library within a
 * tolerance, or with NaN. Most tests walk a table whose rows hold an argument and an expectation
 * that says how the result is judged. Separate tests pin the exact bits of the NaN returned for
 * domain errors and the 0 or 1 answers of the classification functions.
 */
#include "manager/numeric/MathSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumericExpect.h"

namespace ZB_FILE_LOCAL {

namespace ms = zb::mathsupport;
using numeric_test::AnyNaN;
using numeric_test::Bits;
using numeric_test::Exactly;
using numeric_test::Expect;
using numeric_test::FromBits;
using numeric_test::kInf;
using numeric_test::kQNaN;
using numeric_test::Matches;
using numeric_test::Near;

struct Case {
    double x;
    Expect expected;
};

TEST(MathSupport, RintRoundsHalvesToEven) {
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and rounding down would
    // wrongly give 1. Likewise, adding 0.5 to 2^52 + 1 would already round to the next even
    // integer.
    Case const cases[] = {
        {2.5, Exactly(2)},     {3.5, Exactly(4)},   {-2.5, Exactly(-2)},   {-3.5, Exactly(-4)},
        {2.51, Exactly(3)},    {2.49, Exactly(2)},  {0.5, Exactly(0)},     {1.5, Exactly(2)},
        {-1.25, Exactly(-1)},  {7.0, Exactly(7)},   {kInf, Exactly(kInf)}, {-kInf, Exactly(-kInf)},
        {kQNaN, AnyNaN()},     {-kQNaN, AnyNaN()},
        {4503599627370497.0, Exactly(4503599627370497.0)},  // 2^52 + 1 is integral
        {0.49999999999999994, Exactly(0)},
        {1e300, Exactly(1e300)},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Matches(ms::rint(c.x), c.expected)) << "rint " << c.x;
        EXPECT_TRUE(Matches(ms::rintl(c.x), c.expected)) << "rintl " << c.x;
    }
}

TEST(MathSupport, Log1pIsAccurateNearZero) {
    // 1 + 1e-20 is 1 in double precision, so taking log(1 + x) directly would give 0 instead of x.
    Case const cases[] = {
        {1e-20, Exactly(1e-20)},
        {-1e-20, Exactly(-1e-20)},
        {0.0, Exactly(0)},
        {1e-10, Near(std::log1p(1e-10), 1e-15)},
        {-0.5, Near(std::log1p(-0.5), 1e-15)},
        {0.75, Near(std::log1p(0.75), 1e-15)},
        {1.0, Near(std::log(2.0), 1e-15)},
        {-1.0, Exactly(-kInf)},
        {kInf, Exactly(kInf)},
        {kQNaN, AnyNaN()},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Matches(ms::log1p(c.x), c.expected)) << c.x;
    }
}

TEST(MathSupport, InverseHyperbolicFunctions) {
    // atanh at 1 and -1 must give NaN here, whereas std::atanh gives infinities, so the two are
    // not interchangeable at the ends of the domain.
    struct FnCase {
        char const* name;
        double (*fn)(double);
        double x;
        Expect expected;
    } const cases[] = {
        {"atanh", ms::atanh, 1, AnyNaN()},
        {"atanh", ms::atanh, -1, AnyNaN()},
        {"atanh", ms::atanh, 2, AnyNaN()},
        {"atanh", ms::atanh, 0.5, Near(std::atanh(0.5))},
        {"atanh", ms::atanh, -0.9, Near(std::atanh(-0.9))},
        {"acosh", ms::acosh, 0.5, AnyNaN()},
        {"acosh", ms::acosh, -3, AnyNaN()},
        {"acosh", ms::acosh, 1, Exactly(0)},
        {"acosh", ms::acosh, 10, Near(std::acosh(10.0))},
        {"asinh", ms::asinh, 0, Exactly(0)},
        {"asinh", ms::asinh, 2, Near(std::asinh(2.0))},
        {"asinh", ms::asinh, -2, Near(std::asinh(-2.0))},
        // x + sqrt(x*x + 1) would cancel to 0 here.
        {"asinh", ms::asinh, -1e8, Near(std::asinh(-1e8))},
        {"asinh", ms::asinh, -1e15, Near(std::asinh(-1e15))},
    };
    for (auto const& c : cases) {
        EXPECT_TRUE(Matches(c.fn(c.x), c.expected)) << c.name << "(" << c.x << ")";
    }
}

TEST(MathSupport, DomainErrorsGiveTheEngineNaN) {
    // Matching any NaN would miss a change of sign or payload, so the whole bit pattern is
    // compared.
    EXPECT_EQ(Bits(ms::acosh(0.5)), uint64_t{0x7FFFFFFF00000000});
    EXPECT_EQ(Bits(ms::atanh(1)), uint64_t{0x7FFFFFFF00000000});
}

TEST(MathSupport, NaNAndInfinityTests) {
    // Arguments are given as bits to reach the borders: 0x7FF0000000000001 is one bit away from
    // infinity yet a NaN, and 0x7FEFFFFFFFFFFFFF is the largest finite double.
    struct TestCase {
        uint64_t bits;
        int32_t isNaN;
        int32_t isInf;
    } const cases[] = {
        {0xFFF8000000000000, 1, 0}, {0x7FF8000000000000, 1, 0}, {0x7FF0000000000001, 1, 0},
        {0x7FF0000000000000, 0, 1}, {0xFFF0000000000000, 0, 1}, {0x7FEFFFFFFFFFFFFF, 0, 0},
        {0x0000000000000000, 0, 0}, {0x8000000000000001, 0, 0},
    };
    for (auto const& c : cases) {
        double const v = FromBits(c.bits);
        EXPECT_EQ(ms::isnan(v), c.isNaN) << std::hex << c.bits;
        EXPECT_EQ(ms::isinf(v), c.isInf) << std::hex << c.bits;
    }
}

TEST(MathSupport, SinCosStoresBothAndSkipsNull) {
    double s = 0;
    double c = 0;
    ms::sincos(0.5, &s, &c);
    EXPECT_EQ(s, std::sin(0.5));
    EXPECT_EQ(c, std::cos(0.5));
    // The angle differs from the first call, so a value left over from 0.5 would fail the check.
    ms::sincos(1.0, nullptr, &c);
    EXPECT_EQ(c, std::cos(1.0));
    ms::sincos(1.0, &s, nullptr);
    EXPECT_EQ(s, std::sin(1.0));
}

}  // namespace ZB_FILE_LOCAL
