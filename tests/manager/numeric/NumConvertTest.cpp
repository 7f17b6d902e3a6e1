/*
 * Tests the conversion of single numbers between the integer, floating-point and complex types,
 * named by type codes. A Value keeps a code beside raw bytes; Convert passes both to ConvertNum
 * and returns a new Value, whose bytes are then read back as a C++ type. Other tests call
 * ConvertNum directly to convert in place or to provoke reports, and the last one covers the
 * GetNumAs readers, which return an integer and give 0 for null data.
 */
#include "manager/numeric/NumConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// A numeric value of any type in storage of its own.
struct Value {
    int32_t type;
    // Sixteen bytes hold two doubles. That is enough for kNumComplexExtended only while an
    // extended value takes 8 bytes, as Complex assumes.
    unsigned char bytes[16];

    template <class T>
    static Value Of(int32_t type, T v) {
        Value out{type, {}};
        // Copying bytes avoids alignment and aliasing trouble. Nothing checks that T fits the type
        // code, so the caller must pass a value of the matching width.
        std::memcpy(out.bytes, &v, sizeof v);
        return out;
    }
    static Value Complex(int32_t type, double re, double im) {
        Value out{type, {}};
        if (type == kNumComplexSingle) {
            float const parts[2] = {float(re), float(im)};
            std::memcpy(out.bytes, parts, sizeof parts);
        } else {
            double const parts[2] = {re, im};
            std::memcpy(out.bytes, parts, sizeof parts);
        }
        return out;
    }
    // T must be the C++ type that belongs to the code; a wider one would pick up filler bytes.
    template <class T>
    T As() const {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
};

Value Convert(Value const& from, int32_t toType) {
    Value out{toType, {}};
    // The filler makes bytes that the conversion leaves alone recognisable afterwards.
    std::memset(out.bytes, 0xEE, sizeof out.bytes);
    EXPECT_EQ(ConvertNum(from.type, from.bytes, toType, out.bytes), 0);
    return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumConvertTest, DoubleToIntegersRoundsToEvenAndSaturates) {
    struct Case {
        double x;
        int32_t toType;
        int64_t expected;
    } const cases[] = {
        {2.5, kNumInt32, 2},          {3.5, kNumInt32, 4},           {-0.5, kNumInt32, 0},
        {300.7, kNumUInt8, 255},      {-3, kNumUInt16, 0},           {kNaN, kNumInt8, 127},
        {kNaN, kNumInt16, 32767},     {kNaN, kNumInt32, 2147483647}, {kNaN, kNumUInt8, 255},
        {kNaN, kNumUInt16, 65535},    {kInf, kNumInt8, 127},         {-kInf, kNumInt16, -32768},
        {-kInf, kNumInt32, INT32_MIN}, {1e10, kNumInt16, 32767},     {-200.2, kNumInt8, -128},
        {65535.4, kNumUInt16, 65535}, {1e10, kNumUInt32, 4294967295LL}, {-1, kNumUInt32, 0},
        {1e300, kNumInt64, INT64_MAX}, {-1e300, kNumInt64, INT64_MIN}, {4.5, kNumInt64, 4},
    };
    for (auto const& c : cases) {
        Value const out = Convert(Value::Of(kNumDouble, c.x), c.toType);
        int64_t got = 0;
        // Reading at the target's own width extends the sign correctly before the comparison in 64
        // bits. The uint64 target is checked after the loop because its maximum does not fit in
        // int64_t.
        switch (c.toType) {
        case kNumInt8: got = out.As<int8_t>(); break;
        case kNumInt16: got = out.As<int16_t>(); break;
        case kNumInt32: got = out.As<int32_t>(); break;
        case kNumInt64: got = out.As<int64_t>(); break;
        case kNumUInt8: got = out.As<uint8_t>(); break;
        case kNumUInt16: got = out.As<uint16_t>(); break;
        case kNumUInt32: got = out.As<uint32_t>(); break;
        }
        EXPECT_EQ(got, c.expected) << c.x << " to " << c.toType;
        // Only the target's bytes are written.
        EXPECT_EQ(out.bytes[GetNumSize(c.toType)], 0xEE);
    }
    EXPECT_EQ(Convert(Value::Of(kNumDouble, kNaN), kNumUInt64).As<uint64_t>(), UINT64_MAX);
    // 1e19 lies above INT64_MAX but below 2^64, so going through a signed 64-bit integer would not
    // work.
    EXPECT_EQ(Convert(Value::Of(kNumDouble, 1e19), kNumUInt64).As<uint64_t>(), 10000000000000000000ull);
}

TEST(NumConvertTest, IntegersKeepTheirLowBits) {
    // Between integers nothing saturates: 300 is 0x12C, and its low byte 0x2C is 44. From a
    // double, the same value would give 127.
    EXPECT_EQ(Convert(Value::Of(kNumInt32, int32_t(300)), kNumInt8).As<int8_t>(), 44);
    // The source is extended by its own signedness first: int8 -1 becomes 0xFFFF, while the uint32
    // maximum below stays positive in int64.
    EXPECT_EQ(Convert(Value::Of(kNumInt8, int8_t(-1)), kNumUInt16).As<uint16_t>(), 65535);
    EXPECT_EQ(Convert(Value::Of(kNumInt32, int32_t(-1)), kNumUInt32).As<uint32_t>(), 4294967295u);
    EXPECT_EQ(Convert(Value::Of(kNumUInt32, uint32_t(4294967295u)), kNumInt64).As<int64_t>(), 4294967295LL);
    EXPECT_EQ(Convert(Value::Of(kNumInt16, int16_t(-2)), kNumUInt64).As<uint64_t>(), UINT64_MAX - 1);
    EXPECT_EQ(Convert(Value::Of(kNumUInt8, uint8_t(200)), kNumInt8).As<int8_t>(), -56);
    EXPECT_EQ(Convert(Value::Of(kNumInt64, int64_t(0x123456789ABCLL)), kNumUInt16).As<uint16_t>(), 0x9ABC);
    // Type codes count by their low 4 bits.
    EXPECT_EQ(Convert(Value::Of(kNumInt32 | 0x10, int32_t(300)), kNumInt8).As<int8_t>(), 44);
}

TEST(NumConvertTest, IntegersToFloatingPoint) {
    EXPECT_EQ(Convert(Value::Of(kNumUInt64, UINT64_MAX), kNumDouble).As<double>(), 18446744073709551616.0);
    // Just above 2^63: the halving keeps the bit that decides the rounding.
    uint64_t const justAbove = (uint64_t(1) << 63) + 1025;
    // Doubles are 2048 apart here, so 1025 above 2^63 rounds up. Halving to 2^62 + 512 and losing
    // the low bit would leave an exact tie, which rounds down to 2^62 and gives 2^63 after
    // doubling.
    EXPECT_EQ(Convert(Value::Of(kNumUInt64, justAbove), kNumDouble).As<double>(), double(justAbove));
    uint64_t const tie = (uint64_t(1) << 63) + 1024;
    EXPECT_EQ(Convert(Value::Of(kNumUInt64, tie), kNumDouble).As<double>(), double(tie));
    EXPECT_EQ(Convert(Value::Of(kNumInt64, INT64_MIN), kNumDouble).As<double>(), -9223372036854775808.0);
    EXPECT_EQ(Convert(Value::Of(kNumInt8, int8_t(-7)), kNumSingle).As<float>(), -7.0f);
    // 4000000000 is beyond INT32_MAX, so reading it as signed would give a negative number.
    EXPECT_EQ(Convert(Value::Of(kNumUInt32, uint32_t(4000000000u)), kNumExtended).As<double>(), 4e9);
    EXPECT_EQ(Convert(Value::Of(kNumSingle, 0.1f), kNumDouble).As<double>(), double(0.1f));
    EXPECT_EQ(Convert(Value::Of(kNumDouble, 0.1), kNumSingle).As<float>(), 0.1f);
}

TEST(NumConvertTest, ComplexValues) {
    Value const c = Value::Complex(kNumComplexDouble, 1.5, 2.5);
    EXPECT_EQ(Convert(c, kNumDouble).As<double>(), 1.5);
    // A real target takes the real part alone: 1.5 is a tie and goes to the even 2, and the
    // imaginary 2.5 is dropped.
    EXPECT_EQ(Convert(c, kNumInt16).As<int16_t>(), 2);
    Value const single = Convert(Value::Of(kNumDouble, 1.5), kNumComplexSingle);
    float parts[2];
    std::memcpy(parts, single.bytes, sizeof parts);
    EXPECT_EQ(parts[0], 1.5f);
    EXPECT_EQ(parts[1], 0.0f);
    Value const fromInt = Convert(Value::Of(kNumInt32, int32_t(-3)), kNumComplexExtended);
    double d[2];
    std::memcpy(d, fromInt.bytes, sizeof d);
    EXPECT_EQ(d[0], -3.0);
    EXPECT_EQ(d[1], 0.0);
    Value const narrowed = Convert(c, kNumComplexSingle);
    std::memcpy(parts, narrowed.bytes, sizeof parts);
    EXPECT_EQ(parts[0], 1.5f);
    EXPECT_EQ(parts[1], 2.5f);
}

TEST(NumConvertTest, InPlaceConversionKeepsBothParts) {
    struct Case {
        int32_t from, to;
    } const cases[] = {
        {kNumComplexSingle, kNumComplexDouble},
        {kNumComplexDouble, kNumComplexSingle},
        {kNumComplexDouble, kNumComplexExtended},
        {kNumComplexExtended, kNumComplexSingle},
    };
    for (auto const& c : cases) {
        Value v = Value::Complex(c.from, 1.25, -3.5);
        // Source and target are the same bytes. Widening two floats to doubles, the first store
        // covers bytes 0 to 7 and with them the imaginary float at 4 to 7, so both parts must be
        // read before either is written.
        ConvertNum(c.from, v.bytes, c.to, v.bytes);
        v.type = c.to;
        Value const re = Convert(v, kNumDouble);
        EXPECT_EQ(re.As<double>(), 1.25) << c.from << " to " << c.to;
        unsigned char const* im = v.bytes + GetNumSize(c.to) / 2;
        double imValue = 0;
        // Subtracting 3 turns a complex code into the code of its component type; this depends on
        // how the codes are numbered.
        ConvertNum(c.to - 3, im, kNumDouble, &imValue);
        EXPECT_EQ(imValue, -3.5) << c.from << " to " << c.to;
    }
    Value real = Value::Of(kNumInt64, int64_t(9));
    ConvertNum(kNumInt64, real.bytes, kNumComplexDouble, real.bytes);
    double d[2];
    std::memcpy(d, real.bytes, sizeof d);
    EXPECT_EQ(d[0], 9.0);
    EXPECT_EQ(d[1], 0.0);
}

TEST(NumConvertTest, BadTypesAndDataAreReported) {
    CapturedReports reports;
    Value const v = Value::Of(kNumDouble, 1.0);
    unsigned char out[16] = {};
    ConvertNum(0, v.bytes, kNumInt32, out);
    EXPECT_TRUE(reports.contains("ConvertNum called with non-numeric"));
    // 31 has low bits 15, the same unsupported code that is tried on its own at the end.
    ConvertNum(kNumDouble, v.bytes, 31, out);
    // Each bad code is reported, and again where its value is read or stored.
    EXPECT_EQ(reports.count(kDAbort), 4u);
    reports.clear();
    ConvertNum(kNumDouble, nullptr, kNumInt32, out);
    ConvertNum(kNumDouble, v.bytes, kNumInt32, nullptr);
    EXPECT_EQ(reports.count(kDAbort), 2u);
    EXPECT_TRUE(reports.contains("ConvertNum called with Empty Data"));
    reports.clear();
    int32_t stored = 77;
    ConvertNum(kNumDouble, v.bytes, 15, &stored);
    EXPECT_TRUE(reports.contains("type not yet supported"));
    // An unsupported target leaves the destination untouched.
    EXPECT_EQ(stored, 77);
}

TEST(NumConvertTest, Readers) {
    int8_t const i8 = -1;
    int16_t const i16 = -2;
    int32_t const i32 = -3;
    uint32_t const u32 = 0xFFFFFFF0u;
    uint64_t const u64 = 0x123456789ull;
    double const d = -2.5;
    double const big = 1e12;
    // Signed 8-bit and 16-bit values keep just their own bits and are padded with zeros: -1 reads
    // as 0xFF, not 0xFFFFFFFF.
    EXPECT_EQ(GetNumAsU32(kNumInt8, &i8), 0xFFu);
    EXPECT_EQ(GetNumAsU32(kNumInt16, &i16), 0xFFFEu);
    EXPECT_EQ(GetNumAsU32(kNumInt32, &i32), 0xFFFFFFFDu);
    EXPECT_EQ(GetNumAsU32(kNumUInt64, &u64), 0x23456789u);
    EXPECT_EQ(GetNumAsU32(kNumDouble, &d), 0u);
    // Doubles saturate, so 1e12 gives the maximum, whereas the uint64 above simply loses its high
    // half.
    EXPECT_EQ(GetNumAsU32(kNumDouble, &big), 4294967295u);
    EXPECT_EQ(GetNumAsU32(kNumInt32, nullptr), 0u);

    EXPECT_EQ(GetNumAsI64(kNumInt8, &i8), -1);
    EXPECT_EQ(GetNumAsI64(kNumUInt32, &u32), 0xFFFFFFF0LL);
    EXPECT_EQ(GetNumAsI64(kNumDouble, &d), -2);
    EXPECT_EQ(GetNumAsI64(kNumDouble, nullptr), 0);

    EXPECT_EQ(GetNumAsU64(kNumInt8, &i8), 0xFFull);
    EXPECT_EQ(GetNumAsU64(kNumInt16, &i16), 0xFFFEull);
    // Unlike the two narrower types, int32 extends its sign to 64 bits, so -3 reads as
    // 0xFFFFFFFFFFFFFFFD.
    EXPECT_EQ(GetNumAsU64(kNumInt32, &i32), uint64_t(int64_t(-3)));
    EXPECT_EQ(GetNumAsU64(kNumUInt32, &u32), 0xFFFFFFF0ull);
    EXPECT_EQ(GetNumAsU64(kNumUInt64, &u64), u64);
    EXPECT_EQ(GetNumAsU64(kNumDouble, &big), 1000000000000ull);
    EXPECT_EQ(GetNumAsU64(kNumDouble, nullptr), 0ull);
}

}  // namespace ZB_FILE_LOCAL
