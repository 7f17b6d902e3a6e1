#include "execsupp/values/AbsTimeOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "manager/app/GenCallbackSlots.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

template <class T>
unsigned char* Bytes(T& v) {
    return reinterpret_cast<unsigned char*>(&v);
}

struct Words {
    uint32_t w0, w1, w2, w3;
};

Words WordsOf(ATime128 const& t) {
    Words w{};
    t.Get(&w.w0, &w.w1, &w.w2, &w.w3);
    return w;
}

// Sums and differences of the two 64.64 values, carries and borrows crossing
// each 32-bit word boundary and the wrap of the whole 128 bits.
struct ArithCase {
    char const* what;
    ATime128 a, b, sum, difference;
};

TEST(AbsTimeArithmetic, CarriesAndBorrowsCrossEveryWordBoundary) {
    const ArithCase cases[] = {
        {"fraction low word into high", {0u, 0u, 0u, 0xFFFFFFFFu}, {0u, 0u, 0u, 1u}, {0u, 0u, 1u, 0u},
         {0u, 0u, 0u, 0xFFFFFFFEu}},
        {"fraction into seconds", {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0u, 0u, 0u, 1u}, {0u, 1u, 0u, 0u},
         {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFEu}},
        {"seconds low word into high", {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0u, 0u, 0u, 1u},
         {1u, 0u, 0u, 0u}, {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu}},
        {"wrap of all 128 bits", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0u, 0u, 0u, 1u},
         {0u, 0u, 0u, 0u}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu}},
        {"borrow through every word", {1u, 0u, 0u, 0u}, {0u, 0u, 0u, 1u}, {1u, 0u, 0u, 1u},
         {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"zero minus one wraps negative", {0u, 0u, 0u, 0u}, {0u, 0u, 0u, 1u}, {0u, 0u, 0u, 1u},
         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"maximum signed wraps to minimum", {0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
         {0u, 0u, 0u, 1u}, {0x80000000u, 0u, 0u, 0u}, {0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu}},
    };
    for (ArithCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ATime128 sum = c.a;
        sum += c.b;
        EXPECT_EQ(sum, c.sum);
        ATime128 difference = c.a;
        difference -= c.b;
        EXPECT_EQ(difference, c.difference);
        ATime128 back = sum;
        back -= c.b;
        EXPECT_EQ(back, c.a);
    }
}

TEST(AbsTimeArithmetic, OrderIsSignedSecondsThenUnsignedFraction) {
    struct {
        ATime128 x, y;
        int expected;
    } const cases[] = {
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}, {0u, 0u, 0u, 0u}, -1},  // -1 s before 0
        {{0u, 0u, 0x80000000u, 0u}, {0u, 0u, 0x7FFFFFFFu, 0xFFFFFFFFu}, 1},
        {{0u, 1u, 0u, 0u}, {0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1},
        {kMinATime128, kMaxATime128, -1},
        {{5u, 6u, 7u, 8u}, {5u, 6u, 7u, 8u}, 0},
    };
    for (auto const& c : cases) {
        ATime128 x = c.x, y = c.y;
        EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(x), kTimeStampTypeCode, Bytes(y)), c.expected);
        EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(y), kTimeStampTypeCode, Bytes(x)), -c.expected);
    }
}

TEST(AbsTimeArithmetic, TheLimitsAreTheirWords) {
    Words const lo = WordsOf(kMinATime128);
    Words const hi = WordsOf(kMaxATime128);
    EXPECT_EQ(lo.w0, 0x80000000u);
    EXPECT_EQ(lo.w1 | lo.w2 | lo.w3, 0u);
    EXPECT_EQ(hi.w0, 0x7FFFFFFFu);
    EXPECT_EQ(hi.w1 | hi.w2 | hi.w3, 0u);
}

TEST(AddAbsTime, AddsSecondsOfEveryKindOfNumber) {
    ATime128 time{10, 0};
    ATime128 result;
    double half = 1.5;
    EXPECT_EQ(AddAbsTime(&time, kNumDouble, Bytes(half), &result), &result);
    EXPECT_EQ(result, (ATime128{11, 0x8000000000000000u}));

    // Integers add exactly, also beyond the 53 bits of a Float64.
    int64_t big = (int64_t{1} << 60) + 1;
    AddAbsTime(&time, kNumInt64, Bytes(big), &result);
    EXPECT_EQ(result.WholeSeconds(), (int64_t{1} << 60) + 11);
    uint64_t ubig = (uint64_t{1} << 60) + 1;
    AddAbsTime(&time, kNumUInt64, Bytes(ubig), &result);
    EXPECT_EQ(result.WholeSeconds(), (int64_t{1} << 60) + 11);

    int8_t minus = -3;
    AddAbsTime(&time, kNumInt8, Bytes(minus), &result);
    EXPECT_EQ(result, (ATime128{7, 0}));
    uint8_t plus = 200;
    AddAbsTime(&time, kNumUInt8, Bytes(plus), &result);
    EXPECT_EQ(result, (ATime128{210, 0}));
    float quarter = -0.25f;
    AddAbsTime(&time, kNumSingle, Bytes(quarter), &result);
    EXPECT_EQ(result, (ATime128{9, 0xC000000000000000u}));

    // The result may be the time itself.
    AddAbsTime(&time, kNumDouble, Bytes(half), &time);
    EXPECT_EQ(time, (ATime128{11, 0x8000000000000000u}));
}

TEST(SubAbsTime, ANumberGivesATimeStampAndATimeStampGivesSeconds) {
    ATime128 later{100, 0x8000000000000000u};
    ATime128 earlier{99, 0};
    double seconds = 0;
    SubAbsTime(&later, kTimeStampTypeCode, Bytes(earlier), Bytes(seconds));
    EXPECT_EQ(seconds, 1.5);
    SubAbsTime(&earlier, kTimeStampTypeCode, Bytes(later), Bytes(seconds));
    EXPECT_EQ(seconds, -1.5);

    ATime128 stamp;
    double half = 0.5;
    SubAbsTime(&later, kNumDouble, Bytes(half), Bytes(stamp));
    EXPECT_EQ(stamp, (ATime128{100, 0}));
    int32_t hundred = 100;
    SubAbsTime(&later, kNumInt32, Bytes(hundred), Bytes(stamp));
    EXPECT_EQ(stamp, (ATime128{0, 0x8000000000000000u}));
}

TEST(CmpTime, NumbersAreSecondsAndOtherTypesCountAsZero) {
    ATime128 stamp{100, 0};
    int32_t hundred = 100, ninetyNine = 99;
    EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(stamp), kNumInt32, Bytes(hundred)), 0);
    EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(stamp), kNumInt32, Bytes(ninetyNine)), 1);
    EXPECT_EQ(CmpTime(kNumInt32, Bytes(ninetyNine), kTimeStampTypeCode, Bytes(stamp)), -1);
    double fraction = 100.25;
    EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(stamp), kNumDouble, Bytes(fraction)), -1);

    ATime128 zero;
    char junk[16] = {1, 2, 3};
    CapturedReports reports;
    EXPECT_EQ(CmpTime(0x50, reinterpret_cast<unsigned char*>(junk), kTimeStampTypeCode, Bytes(zero)), 0);
    EXPECT_TRUE(reports.contains("Bad xtype in CmpTime"));
    EXPECT_EQ(CmpTime(kTimeStampTypeCode, Bytes(stamp), 0x50, reinterpret_cast<unsigned char*>(junk)), 1);
    EXPECT_TRUE(reports.contains("Bad ytype in CmpTime"));
    EXPECT_EQ(reports.count(kDWarn), 2u);
}

TEST(ConvertTime, NumbersToTimeSaturateAtTheLimits) {
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        char const* what;
        short type;
        double extended;
        ATime128 expected;
    } const extendedCases[] = {
        {"+inf", kNumExtended, inf, kMaxATime128},
        {"NaN", kNumExtended, nan, kMaxATime128},
        {"-NaN", kNumExtended, -nan, kMinATime128},
        {"-inf", kNumExtended, -inf, kMinATime128},
        {"2^63", kNumExtended, 9223372036854775808.0, kMaxATime128},
        {"-2^63", kNumExtended, -9223372036854775808.0, kMinATime128},
        {"-0.5 s", kNumExtended, -0.5, {-1, 0x8000000000000000u}},
        {"2.75 s", kNumExtended, 2.75, {2, 0xC000000000000000u}},
        {"below 2^-64 truncates to zero", kNumExtended, 1e-30, {0, 0}},
        {"negative below 2^-64 truncates to zero", kNumExtended, -1e-30, {0, 0}},
        {"zero", kNumExtended, 0.0, {0, 0}},
    };
    for (auto const& c : extendedCases) {
        SCOPED_TRACE(c.what);
        ATime128 t{123, 456};
        double v = c.extended;
        ConvertTime(&t, c.type, Bytes(v), 1);
        EXPECT_EQ(t, c.expected);
    }

    ATime128 t;
    uint64_t u = uint64_t{1} << 63;
    ConvertTime(&t, kNumUInt64, Bytes(u), 1);
    Words w = WordsOf(t);
    EXPECT_EQ(w.w0, 0x7FFFFFFFu);
    EXPECT_EQ(w.w1, 0xFFFFFFFFu);
    EXPECT_EQ(w.w2 | w.w3, 0u);
    int64_t negative = -5;
    ConvertTime(&t, kNumInt64, Bytes(negative), 1);
    EXPECT_EQ(t, (ATime128{-5, 0}));
}

TEST(ConvertTime, TimeToNumbersTakeTheLowSecondsBitsForNarrowTypes) {
    ATime128 const present{3000000000, 0x8000000000000000u};
    ATime128 const small{200, 0};
    ATime128 const half{-1, 0x8000000000000000u};
    struct {
        char const* what;
        ATime128 time;
        short type;
        int64_t integer;  // integer types: the value stored
        double real;      // floating-point types
    } const cases[] = {
        {"present-day Int8", present, kNumInt8, -128, 0},
        {"present-day Int16", present, kNumInt16, -32768, 0},
        {"present-day UInt8", present, kNumUInt8, 0, 0},
        {"present-day UInt16", present, kNumUInt16, 0, 0},
        {"Int32 keeps the bits", present, kNumInt32, static_cast<int32_t>(3000000000u), 0},
        {"UInt32", present, kNumUInt32, 3000000000, 0},
        {"Int8 saturates", small, kNumInt8, 127, 0},
        {"UInt8 fits", small, kNumUInt8, 200, 0},
        {"Int64 is the floor", half, kNumInt64, -1, 0},
        {"UInt64 of a negative time", half, kNumUInt64, 0, 0},
        {"Float64 with the fraction", present, kNumDouble, 0, 3000000000.5},
        {"Float32 rounded", present, kNumSingle, 0, static_cast<double>(3000000000.5f)},
        {"extended negative", half, kNumExtended, 0, -0.5},
        {"extended minimum", kMinATime128, kNumExtended, 0, -9223372036854775808.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ATime128 t = c.time;
        unsigned char out[16];
        std::memset(out, 0x5A, sizeof out);
        ConvertTime(&t, c.type, out, 0);
        if (c.type == kNumSingle) {
            float f = 0;
            std::memcpy(&f, out, sizeof f);
            EXPECT_EQ(static_cast<double>(f), c.real);
        } else if (c.type == kNumDouble || c.type == kNumExtended) {
            double d = 0;
            std::memcpy(&d, out, sizeof d);
            EXPECT_EQ(d, c.real);
        } else {
            EXPECT_EQ(GetNumAsI64(c.type, out), c.integer);
        }
    }
}

TEST(ConvertTime, AnotherTypeIsReportedAndStoresNothing) {
    ATime128 present{3000000000, 0};
    unsigned char untouched[16];
    std::memset(untouched, 0xA5, sizeof untouched);
    CapturedReports reports;
    ConvertTime(&present, 0x50, untouched, 0);
    EXPECT_EQ(reports.last().text, "Conversion from timestamp to 80 type not supported");
    EXPECT_EQ(reports.last().level, kDWarn);
    for (unsigned char b : untouched)
        EXPECT_EQ(b, 0xA5);
}

TEST(AbsTimeSlots, TheFourRoutinesAreInTheirSlots) {
    ASSERT_EQ(InstallAbsTimeGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(747), reinterpret_cast<uintptr_t>(&ConvertTime));
    EXPECT_EQ(GenCallbackSlotRoutine(748), reinterpret_cast<uintptr_t>(&CmpTime));
    EXPECT_EQ(GenCallbackSlotRoutine(749), reinterpret_cast<uintptr_t>(&AddAbsTime));
    EXPECT_EQ(GenCallbackSlotRoutine(750), reinterpret_cast<uintptr_t>(&SubAbsTime));
}

}  // namespace ZB_FILE_LOCAL
