// Runs of values converted in one loop give ConvertNum's bytes value by
// value: every pair of numeric types over edge values and random bits, runs
// around the block size, overlapping runs, and codes with attribute bits.
#include "manager/numeric/NumArrayConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

// Many entries sit at or just past an integer type's limits: 127.5 is a tie that rounds to 128,
// one more than int8 can hold. The literal 9007199254740993.0 is 2^53 + 1, which a double cannot
// hold, so it is stored as 2^53.
double const kEdges[] = {0.0,
                         -0.0,
                         0.5,
                         1.5,
                         2.5,
                         -2.5,
                         -0.5,
                         127.5,
                         128.0,
                         -128.5,
                         -129.0,
                         255.5,
                         256.0,
                         32767.5,
                         -32768.5,
                         65535.5,
                         2147483646.5,
                         2147483647.0,
                         -2147483648.0,
                         -2147483649.0,
                         4294967294.5,
                         4294967295.0,
                         9007199254740993.0,
                         9223372036854775808.0,
                         -9223372036854775808.0,
                         18446744073709551616.0,
                         1e300,
                         -1e300,
                         std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::quiet_NaN()};

// n values of the type: the edges converted into it, then random bits
// (NaNs with any payload among them for floating-point types).
Bytes ValuesOf(int32_t type, size_t n, std::mt19937& random) {
    size_t const size = size_t(GetNumSize(type));
    Bytes out(n * size);
    size_t i = 0;
    // There are 33 edges, so a run of 63 values holds all of them and 30 random ones, while a run
    // of 1 holds just 0.0.
    for (; i < n && i < std::size(kEdges); ++i)
        ConvertNum(kNumDouble, &kEdges[i], type, out.data() + i * size);
    for (size_t at = i * size; at < out.size(); ++at)
        out[at] = static_cast<unsigned char>(random());
    return out;
}

// ConvertNum's bytes, value by value.
Bytes OneByOne(int32_t from, Bytes const& in, int32_t to, size_t n) {
    size_t const fromSize = size_t(GetNumSize(from));
    size_t const toSize = size_t(GetNumSize(to));
    // The extra byte is a guard. InOneRun uses the same fill, so a run that writes one byte past
    // its end makes the two buffers differ.
    Bytes out(n * toSize + 1, 0xA5);
    for (size_t i = 0; i < n; ++i)
        ConvertNum(from, in.data() + i * fromSize, to, out.data() + i * toSize);
    return out;
}

Bytes InOneRun(int32_t from, Bytes const& in, int32_t to, size_t n) {
    Bytes out(n * size_t(GetNumSize(to)) + 1, 0xA5);
    // With n of 0 the input vector is empty and its data() may be null, so an empty run must still
    // return 0.
    EXPECT_EQ(ConvertNumArray(from, in.data(), to, out.data(), static_cast<int32_t>(n)), 0);
    return out;
}

TEST(NumArrayConvertTest, EveryPairGivesConvertNumsBytes) {
    // The fixed seed gives the same bytes on every execution, so a failing pair can be reproduced.
    std::mt19937 random(129);
    // Type codes are walked as consecutive integers; a type numbered after kNumComplexExtended
    // would not be covered until the bounds change.
    for (int32_t from = kNumInt8; from <= kNumComplexExtended; ++from) {
        for (int32_t to = kNumInt8; to <= kNumComplexExtended; ++to) {
            for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(1000)}) {
                Bytes const in = ValuesOf(from, n, random);
                // Whole buffers are compared as bytes, so NaN payloads and the sign of zero have
                // to match as well.
                EXPECT_EQ(InOneRun(from, in, to, n), OneByOne(from, in, to, n))
                    << "from " << from << " to " << to << ", " << n << " values";
            }
        }
    }
}

TEST(NumArrayConvertTest, AttributeBitsCountAsTheBaseType) {
    std::mt19937 random(7);
    // The base type is in the low four bits: 0x15 is type 5 with 0x10 set. The rows put attribute
    // bits on the source, on the target and on both.
    struct Case {
        int32_t from;
        int32_t to;
    } const cases[] = {{0x15, kNumDouble}, {kNumDouble, 0x1A}, {0x1A, 0x13}, {0x19, 0x1B}};
    for (Case const& c : cases) {
        Bytes const in = ValuesOf(c.from, 100, random);
        EXPECT_EQ(InOneRun(c.from, in, c.to, 100), OneByOne(c.from, in, c.to, 100)) << c.from << " to " << c.to;
    }
}

// Extended values of 16 bytes lie at their own size, which the double loops
// do not have: the runs step by it as ConvertNum's callers do.
TEST(NumArrayConvertTest, ExtendedOfAnotherSizeStepsByItsSize) {
    // The size is global state. The initialiser sets it and keeps the returned value, and the
    // destructor puts that back on leaving the test, even when the ASSERT below returns early.
    struct ExtSize {
        int32_t const old = SetExtFloatSize(16);
        ~ExtSize() { SetExtFloatSize(old); }
    } const wide;
    // Stops the test if the size did not take effect, since the rows below would then not exercise
    // 16-byte steps.
    ASSERT_EQ(GetNumSize(kNumExtended), 16);
    std::mt19937 random(11);
    struct Case {
        int32_t from;
        int32_t to;
    } const cases[] = {{kNumDouble, kNumExtended}, {kNumExtended, kNumDouble}, {kNumExtended, kNumInt32},
                       {kNumInt16, kNumExtended}, {kNumExtended, kNumExtended}};
    for (Case const& c : cases) {
        Bytes const in = ValuesOf(c.from, 100, random);
        EXPECT_EQ(InOneRun(c.from, in, c.to, 100), OneByOne(c.from, in, c.to, 100)) << c.from << " to " << c.to;
    }
}

// In place, and shifted within one buffer: value by value in order.
TEST(NumArrayConvertTest, OverlappingRunsGoValueByValue) {
    std::mt19937 random(3);
    struct Case {
        int32_t from;
        int32_t to;
        size_t shift;
    } const cases[] = {{kNumInt32, kNumSingle, 0}, {kNumDouble, kNumInt32, 0}, {kNumInt16, kNumDouble, 0},
                       {kNumDouble, kNumInt16, 8}, {kNumUInt8, kNumInt64, 3}};
    for (Case const& c : cases) {
        size_t const n = 200;
        Bytes buffer = ValuesOf(c.from, n, random);
        // Room is made for the wider of the two types plus the shift, so both runs fit. The 16
        // spare bytes are compared too and reveal writes past the end.
        buffer.resize(c.shift + n * size_t(std::max(GetNumSize(c.from), GetNumSize(c.to))) + 16, 0);
        Bytes expected = buffer;
        // Later reads may see bytes already overwritten. Widening int16 to double in place, the
        // first store covers the inputs of values 0 to 3, and the array call must reproduce that
        // effect, not work from a saved copy.
        for (size_t i = 0; i < n; ++i)
            ConvertNum(c.from, expected.data() + i * size_t(GetNumSize(c.from)), c.to,
                       expected.data() + c.shift + i * size_t(GetNumSize(c.to)));
        ConvertNumArray(c.from, buffer.data(), c.to, buffer.data() + c.shift, static_cast<int32_t>(n));
        EXPECT_EQ(buffer, expected) << c.from << " to " << c.to << " shifted " << c.shift;
    }
}

TEST(NumArrayConvertTest, EdgeValuesKeepTheRoundingRules) {
    double const in[] = {2.5, 3.5, -2.5, 1e10, -1e10, std::nan(""), 300.0, -129.6};
    int32_t i32[8] = {};
    uint8_t u8[8] = {};
    ConvertNumArray(kNumDouble, in, kNumInt32, i32, 8);
    ConvertNumArray(kNumDouble, in, kNumUInt8, u8, 8);
    // NaN saturates to the largest value, just as 1e10 does. The minimum is written as a
    // subtraction because 2147483648 does not fit in an int.
    int32_t const wantI32[] = {2, 4, -2, 2147483647, -2147483647 - 1, 2147483647, 300, -130};
    uint8_t const wantU8[] = {2, 4, 0, 255, 0, 255, 255, 0};
    EXPECT_EQ(std::memcmp(i32, wantI32, sizeof i32), 0);
    EXPECT_EQ(std::memcmp(u8, wantU8, sizeof u8), 0);
}

}  // namespace ZB_FILE_LOCAL
