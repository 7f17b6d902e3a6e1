// 128-bit fixed point: construction from doubles, conversion back, sums,
// order, negation and shifts, over the four-word view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "data/core/FixedPoint128.h"
#include "manager/time/TimeManager.h"

namespace ZB_FILE_LOCAL {

using Words = std::array<uint32_t, 4>;

Words WordsOf(FixedPoint128 const& v) {
    return {v.Word(0), v.Word(1), v.Word(2), v.Word(3)};
}

FixedPoint128 Of(Words const& w) {
    return FixedPoint128::FromWords(w[0], w[1], w[2], w[3]);
}

constexpr Words kLargest = {0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr Words kSmallest = {0x80000000, 0, 0, 0};

TEST(FixedPoint128Test, FromDoubles) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* what;
        double value;
        Words words;
    } const cases[] = {
        {"1.5", 1.5, {0, 1, 0x80000000, 0}},
        {"-1.5", -1.5, {0xFFFFFFFF, 0xFFFFFFFE, 0x80000000, 0}},
        {"+inf", inf, kLargest},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), kLargest},
        {"-NaN", -std::numeric_limits<double>::quiet_NaN(), kSmallest},
        {"-inf", -inf, kSmallest},
        {"2^63 saturates", 0x1p63, kLargest},
        {"-2^64 saturates", -0x1p64, kSmallest},
        {"2^-70 truncates", 0x1p-70, {0, 0, 0, 0}},
        {"-2^-70 truncates", -0x1p-70, {0, 0, 0, 0}},
        {"2^-64", 0x1p-64, {0, 0, 0, 1}},
        {"just below 2^63", 0x1p63 - 1024, {0x7FFFFFFF, 0xFFFFFC00, 0, 0}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(WordsOf(FixedPoint128(c.value)), c.words) << c.what;
}

TEST(FixedPoint128Test, ToDoubles) {
    EXPECT_EQ(static_cast<double>(Of({0, 0, 0, 3})), 3 * 0x1p-64);
    EXPECT_EQ(static_cast<double>(FixedPoint128(0x1p40 + 0.5)), 0x1p40 + 0.5);
    EXPECT_EQ(static_cast<double>(Of(kSmallest)), -0x1p63);
    EXPECT_EQ(static_cast<double>(FixedPoint128(-1.5)), -1.5);
    // Only double precision survives: the lowest fraction bits of a large time are lost.
    EXPECT_EQ(static_cast<double>(Of({0, 0xD0000000, 0, 1})), 0xD0000000p0);
}

TEST(FixedPoint128Test, SumsOrderAndNegation) {
    FixedPoint128 a = Of({0, 0, 0xFFFFFFFF, 0xFFFFFFFF});
    a += Of({0, 0, 0, 1});
    EXPECT_EQ(WordsOf(a), (Words{0, 1, 0, 0}));
    EXPECT_EQ(WordsOf(Of(kLargest) + Of({0, 0, 0, 1})), kSmallest);  // wraps
    EXPECT_TRUE(FixedPoint128(-1, 0) < FixedPoint128(0, 0));
    EXPECT_TRUE(Of({0, 0, 0, 1}) < Of({0, 0, 1, 0}));
    EXPECT_FALSE(Of({0, 0, 1, 0}) < Of({0, 0, 0, 1}));
    FixedPoint128 n = FixedPoint128(1.5);
    n.Negate();
    EXPECT_EQ(n, FixedPoint128(-1.5));
    FixedPoint128 zero;
    zero.Negate();
    EXPECT_EQ(WordsOf(zero), (Words{0, 0, 0, 0}));
}

TEST(FixedPoint128Test, Shifts) {
    Words const x = {0x80000001, 0x00000002, 0x00000004, 0x00000008};
    struct Case {
        int32_t n;
        bool arithmetic;
        Words words;
    } const cases[] = {
        {0, true, x},
        {64, false, {0, 0, 0x80000001, 0x00000002}},
        {64, true, {0xFFFFFFFF, 0xFFFFFFFF, 0x80000001, 0x00000002}},
        {-64, true, {0x00000004, 0x00000008, 0, 0}},
        {4, true, {0xF8000000, 0x10000000, 0x20000000, 0x40000000}},
        {-4, false, {0x00000010, 0x00000020, 0x00000040, 0x00000080}},
        {130, true, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
        {130, false, {0, 0, 0, 0}},
        {-130, true, {0, 0, 0, 0}},
        {100, false, {0, 0, 0, 0x08000000}},
    };
    for (Case const& c : cases) {
        FixedPoint128 v = Of(x);
        v.Shift(c.n, c.arithmetic);
        EXPECT_EQ(WordsOf(v), c.words) << c.n << (c.arithmetic ? " arithmetic" : "");
    }
}

// A time stamp is the seconds then the fraction, native words, on every build.
TEST(FixedPoint128Test, TimeStampLayout) {
    using Raw = tFixedPoint128Types::i128DataUnion;
    static_assert(sizeof(Raw) == 16 && sizeof(FixedPoint128) == 16 && sizeof(ATime128) == 16);
    static_assert(offsetof(Raw, integer) == 0 && offsetof(Raw, fraction) == 8);
    ATime128 const t(-1, uint64_t{1} << 63);
    Raw raw;
    std::memcpy(&raw, &t, sizeof raw);
    EXPECT_EQ(raw.integer, -1);
    EXPECT_EQ(raw.fraction, uint64_t{1} << 63);
    EXPECT_EQ(WordsOf(FixedPoint128(raw)), (Words{0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, 0}));
    EXPECT_EQ(static_cast<double>(FixedPoint128(raw)), -0.5);
}

TEST(FixedPoint128Test, FloatOrdering) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const one = 1.0;
    double const two = 2.0;
    EXPECT_NE(CompareFloat64(&nan, &one, 10), 0);
    EXPECT_EQ(CompareFloat64(&two, &one, 10), 1);
    EXPECT_EQ(CompareFloat64(&nan, &nan, 10), 0);
    EXPECT_EQ(CompareFloatExt(&one, &two, 11), -1);
    float const fa = -0.0f;
    float const fb = 0.0f;
    EXPECT_EQ(CompareFloat32(&fa, &fb, 9), 0);
}

}  // namespace ZB_FILE_LOCAL
