#include "manager/format/NumText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// A value of any numeric type, by its bytes.
struct Value {
    int32_t type;
    alignas(8) unsigned char bytes[16];

    template <typename T>
    static Value Of(int32_t type, T v) {
        Value out{type, {}};
        std::memcpy(out.bytes, &v, sizeof v);
        return out;
    }
    static Value Complex(double re, double im) {
        Value out{kNumComplexDouble, {}};
        std::memcpy(out.bytes, &re, 8);
        std::memcpy(out.bytes + 8, &im, 8);
        return out;
    }
};

std::string Text(Value const& v, int32_t code, int32_t bufferLength = 256, int32_t separator = '.',
                 int32_t* state = nullptr) {
    std::vector<char> buffer(size_t(bufferLength) + 8, '#');
    KCode const k = KCode(code);
    int32_t const n = NumToTextByType(v.bytes, v.type, &k, buffer.data(), bufferLength, separator, state);
    EXPECT_EQ(n, int32_t(std::strlen(buffer.data())));
    // Nothing past the buffer.
    for (size_t i = size_t(bufferLength); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " written";
    return std::string(buffer.data(), size_t(n));
}

struct Case {
    char const* name;
    Value value;
    int32_t code;
    char const* text;
};

double const kInf = std::numeric_limits<double>::infinity();

Case const kCases[] = {
    {"int32 -5 unsigned", Value::Of<int32_t>(kNumInt32, -5), 65, "4294967291"},
    {"int32 -5 hex", Value::Of<int32_t>(kNumInt32, -5), 66, "FFFFFFFB"},
    {"int16 -1 hex is masked", Value::Of<int16_t>(kNumInt16, -1), 66, "FFFF"},
    {"int8 -5 unsigned by its bits", Value::Of<int8_t>(kNumInt8, -5), 65, "251"},
    {"uint8 5 binary", Value::Of<uint8_t>(kNumUInt8, 5), 68, "101"},
    {"int32 octal", Value::Of<int32_t>(kNumInt32, 8), 67, "10"},
    {"int32 -7 decimal", Value::Of<int32_t>(kNumInt32, -7), 64, "-7"},
    {"uint32 max decimal", Value::Of<uint32_t>(kNumUInt32, 4294967295u), 64, "4294967295"},
    {"int64 min decimal", Value::Of<int64_t>(kNumInt64, INT64_MIN), 64, "-9223372036854775808"},
    {"uint64 max unsigned", Value::Of<uint64_t>(kNumUInt64, UINT64_MAX), 65, "18446744073709551615"},
    {"double 2.5 decimal rounds to even", Value::Of<double>(kNumDouble, 2.5), 64, "2"},
    {"float -1 hex uses 64 bits", Value::Of<float>(kNumSingle, -1.0f), 66, "FFFFFFFFFFFFFFFF"},
    {"double 255 hex", Value::Of<double>(kNumDouble, 255.0), 66, "FF"},
    {"double fixed", Value::Of<double>(kNumDouble, 1234.5), -2, "1234.50"},
    {"double exponential", Value::Of<double>(kNumDouble, 1234.5), 3, "1.23E+3"},
    {"exponent without leading zeros", Value::Of<double>(kNumDouble, 150.0), 2, "1.5E+2"},
    {"small exponent", Value::Of<double>(kNumDouble, 1e-7), 1, "1E-7"},
    {"zero exponent keeps a digit", Value::Of<double>(kNumDouble, 1.0), 2, "1.0E+0"},
    {"three-digit exponent", Value::Of<double>(kNumDouble, 1e300), 3, "1.00E+300"},
    {"int32 fixed", Value::Of<int32_t>(kNumInt32, 42), -1, "42.0"},
    {"single fixed", Value::Of<float>(kNumSingle, 0.5f), -3, "0.500"},
    {"NaN", Value::Of<double>(kNumDouble, std::nan("")), -2, "NaN"},
    {"minus infinity", Value::Of<double>(kNumDouble, -kInf), -2, "-Inf"},
    {"infinity exponential", Value::Of<double>(kNumDouble, kInf), 4, "Inf"},
    {"extended infinity", Value::Of<double>(kNumExtended, kInf), -2, "Inf"},
    {"int64 fixed appends zeros", Value::Of<int64_t>(kNumInt64, 12), -2, "12.00"},
    {"int64 exponential", Value::Of<int64_t>(kNumInt64, 12345), 3, "1.23E+4"},
    {"int64 exponential rounds up", Value::Of<int64_t>(kNumInt64, 12355), 3, "1.24E+4"},
    {"int64 carry out of the first digit", Value::Of<int64_t>(kNumInt64, 99999), 2, "1.0E+5"},
    {"int64 pads with zeros", Value::Of<int64_t>(kNumInt64, -7), 3, "-7.00E+0"},
    {"int64 one digit", Value::Of<int64_t>(kNumInt64, 86), 1, "9E+1"},
    {"SI kilo", Value::Of<double>(kNumDouble, 12346), 102, "12.35k"},
    {"SI milli", Value::Of<double>(kNumDouble, 0.00123), 101, "1.2m"},
    {"SI none", Value::Of<double>(kNumDouble, 5), 100, "5"},
    {"SI negative mega", Value::Of<double>(kNumDouble, -2.5e6), 101, "-2.5M"},
    {"SI from an integer", Value::Of<int32_t>(kNumInt32, 1000), 100, "1k"},
    {"SI out of range becomes engineering", Value::Of<double>(kNumDouble, 1e30), 101, "1.0E+30"},
    {"SI of NaN", Value::Of<double>(kNumDouble, std::nan("")), 102, "NaN"},
    {"engineering", Value::Of<double>(kNumDouble, 12346), 133, "12.35E+3"},
    {"engineering negative power", Value::Of<double>(kNumDouble, 0.000456), 132, "456.0E-6"},
    {"engineering rounding moves the power", Value::Of<double>(kNumDouble, 999.96), 132, "1.0E+3"},
    {"engineering zero", Value::Of<double>(kNumDouble, 0), 131, "0E+0"},
    {"complex rectangular", Value::Complex(1.5, -2.5), -2, "1.50 -2.50 i"},
    {"complex positive imaginary", Value::Complex(1.5, 2.5), -2, "1.50 +2.50 i"},
    {"complex exponential", Value::Complex(100, 0.001), 2, "1.0E+2 +1.0E-3 i"},
    {"complex polar", Value::Complex(0, 2), -98, "2.00 arg 1.57"},
    {"complex polar zero", Value::Complex(0, 0), -99, "0.0 arg 0.0"},
    {"complex SI", Value::Complex(1500, -2), 101, "1.5k -2.0 i"},
    {"complex under a time code is fixed", Value::Complex(1, 2), 201, "1.0 +2.0 i"},
    {"real under a time code writes nothing", Value::Of<double>(kNumDouble, 1), 203, ""},
};

void PrintTo(Case const& c, std::ostream* os) { *os << c.name; }

class NumTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(NumTextCases, Writes) {
    CapturedReports reports;
    Case const& c = GetParam();
    EXPECT_EQ(Text(c.value, c.code), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, NumTextCases, ::testing::ValuesIn(kCases), [](auto const& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(NumText, ComplexInHexadecimalIsReportedAndShowsTheRealPart) {
    CapturedReports reports;
    EXPECT_EQ(Text(Value::Complex(10, 3), 66), "A");
    EXPECT_TRUE(reports.contains("Complex number can't be shown in bin/hex/oct"));
}

TEST(NumText, FixedFallsBackToExponentialWithinASixteenByteBuffer) {
    CapturedReports reports;
    // An exactly sized heap block, so that AddressSanitizer sees any overrun.
    auto buffer = std::make_unique<char[]>(16);
    double const v = 1e300;
    EXPECT_EQ(NumToText(&v, kNumDouble, -6, buffer.get(), 16), 13);
    EXPECT_STREQ(buffer.get(), "1.000000E+300");
    EXPECT_EQ(reports.count(), 0u);
}

TEST(NumText, TooSmallBufferIsCutAndReportedNotOverrun) {
    CapturedReports reports;
    // 1234.50 does not fit, so the text is exponential, and that is cut.
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1234.5), -2, 5), "1.23");
    EXPECT_TRUE(reports.contains("buffer overflow"));
    reports.clear();
    // A fixed text longer than any buffer: the fallback to exponential is cut too.
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1.0 / 3), -63, 8), "3.33333");
    EXPECT_EQ(Text(Value::Complex(1.5, 2.5), -2, 6), "1.50E");
    // Integer digits keep their least significant end.
    EXPECT_EQ(Text(Value::Of<int32_t>(kNumInt32, -123456), 64, 4), "456");
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 12346), 102, 3), "12");
    EXPECT_EQ(reports.count(), 4u);
}

TEST(NumText, OneByteBufferHoldsTheEmptyText) {
    CapturedReports reports;
    char buffer[2] = {'x', '#'};
    double const v = 7;
    EXPECT_EQ(NumToText(&v, kNumDouble, -2, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
    EXPECT_EQ(NumToText(&v, kNumDouble, -2, buffer, 0), 0);
    EXPECT_EQ(NumToText(&v, kNumDouble, -2, nullptr, 10), 0);
}

TEST(NumText, UnknownTypesAndNullValuesWriteNothing) {
    CapturedReports reports;
    char buffer[16] = "x";
    double const v = 1;
    EXPECT_EQ(NumToText(&v, 15, -2, buffer, 16), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(NumToText(nullptr, kNumDouble, -2, buffer, 16), 0);
    EXPECT_TRUE(reports.contains("unsupported type in NumToText"));
}

TEST(NumText, SeparatorReplacesEveryPoint) {
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1.5), -2, 64, ','), "1,50");
    EXPECT_EQ(Text(Value::Complex(1.5, 2.5), -1, 64, ','), "1,5 +2,5 i");
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 12346), 102, 64, ','), "12,35k");
    EXPECT_EQ(Text(Value::Of<int64_t>(kNumInt64, 12345), 3, 64, ','), "1,23E+4");
}

TEST(NumText, BadFixedCodeOfARealValueIsReportedAndShownWithTwoDecimals) {
    CapturedReports reports;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 3.14159), -98), "3.14");
    EXPECT_TRUE(reports.contains("Bad KCode:-98 in NumToTextExt"));
    // Values of no family are no fixed code either.
    for (int32_t code : {300, 20484, -64}) {
        reports.clear();
        EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 3.14159), code), "3.14") << code;
        EXPECT_EQ(Text(Value::Of<int64_t>(kNumInt64, 7), code), "7.00") << code;
        EXPECT_TRUE(reports.contains("Bad k_code: " + std::to_string(code))) << code;
        EXPECT_TRUE(reports.contains("Bad KCode:" + std::to_string(code) + " in NumToTextExt")) << code;
    }
}

TEST(NumText, ExponentStateTakesThePowerInsteadOfThePrefix) {
    int32_t state = 0;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1500), 102, 256, '.', &state), "1.50");
    EXPECT_EQ(state, 3);
    // The state adds to the value's own power: 1.5 (kilo) is 1.5k.
    state = 3;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1.5), 101, 256, '.', &state), "1.5");
    EXPECT_EQ(state, 3);
    state = 3;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1200), 131, 256, '.', &state), "1");
    EXPECT_EQ(state, 6);
    // 100 is no state: SI becomes engineering and the state stays.
    state = kNoPrefixExponent;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1500), 102, 256, '.', &state), "1.50E+3");
    EXPECT_EQ(state, kNoPrefixExponent);
}

TEST(NumText, EngineeringOutsideThePrefixRangeKeepsItsExponentWithAState) {
    int32_t state = 0;
    EXPECT_EQ(Text(Value::Of<double>(kNumDouble, 1e30), 132, 256, '.', &state), "1.0E+30");
    EXPECT_EQ(state, 0);
}

// Past the prefixes the exponent written holds the given power too, so the
// state comes back as 0: the label keeps no prefix of its own.
TEST(NumText, OutsideThePrefixRangeTheExponentTakesTheWholePower) {
    struct Case {
        double value;
        int32_t code;
        int32_t given;
        char const* text;
        int32_t back;
    } const cases[] = {
        {1e27, 101, 3, "1.0E+30", 0},  {1e24, 101, 3, "1.0E+27", 0}, {1e24, 101, 0, "1.0", 24},
        {1e21, 101, 3, "1.0", 24},     {1e-27, 101, -3, "1.0E-30", 0}, {1e27, 132, 3, "1.0E+30", 0},
        {2e25, 101, -3, "20.0", 21},
    };
    for (Case const& c : cases) {
        int32_t state = c.given;
        EXPECT_EQ(Text(Value::Of<double>(kNumDouble, c.value), c.code, 256, '.', &state), c.text)
            << c.value << " " << c.given;
        EXPECT_EQ(state, c.back) << c.value << " " << c.given;
    }
}

TEST(NumText, ComplexPartsShareTheStateOrAreWrittenWithout) {
    int32_t state = 0;
    EXPECT_EQ(Text(Value::Complex(1500, 2500), 101, 256, '.', &state), "1.5 +2.5 i");
    EXPECT_EQ(state, 3);
    state = 0;
    EXPECT_EQ(Text(Value::Complex(1500, 2), 101, 256, '.', &state), "1.5k +2.0 i");
    EXPECT_EQ(state, 0);
}

TEST(NumText, NegativeZeroShowsItsSignOnce) {
    int32_t const saved = gFixNegZero;
    for (int32_t fix : {0, 1}) {
        gFixNegZero = fix;
        EXPECT_EQ(Text(Value::Of<double>(kNumDouble, -0.0), -1), "-0.0") << "gFixNegZero " << fix;
        EXPECT_EQ(Text(Value::Of<float>(kNumSingle, -0.0f), -2), "-0.00") << "gFixNegZero " << fix;
    }
    gFixNegZero = saved;
}

// ---------------------------------------------------------------------------

struct DigitsCase {
    int64_t value;
    bool wide;
    bool signedForm;
    int32_t base;
    int32_t length;
    char const* text;
    uint8_t complete;
};

DigitsCase const kDigitsCases[] = {
    {-42, false, true, 16, 16, "FFFFFFD6", 1},
    {-42, false, true, 10, 16, "-42", 1},
    {-42, false, true, 2, 40, "11111111111111111111111111010110", 1},
    {255, false, false, 16, 2, "F", 0},
    {123456, false, false, 10, 4, "456", 0},
    {-5, false, true, 10, 2, "5", 0},
    {-5, false, true, 10, 3, "-5", 1},
    {0, false, false, 8, 4, "0", 1},
    {INT64_MIN, true, true, 10, 32, "-9223372036854775808", 1},
    {-1, true, false, 16, 32, "FFFFFFFFFFFFFFFF", 1},
    {-1, true, false, 8, 32, "1777777777777777777777", 1},
    {7, false, false, 3, 16, "", 0},
};

TEST(NumToStr, DigitsInEachForm) {
    CapturedReports reports;
    for (DigitsCase const& c : kDigitsCases) {
        std::vector<char> buffer(size_t(c.length) + 4, '#');
        uint8_t complete = 9;
        int32_t n;
        if (c.wide)
            n = c.signedForm ? NumToStr(c.value, buffer.data(), c.length, c.base, &complete)
                             : NumToStr(uint64_t(c.value), buffer.data(), c.length, c.base, &complete);
        else
            n = c.signedForm ? NumToStr(int32_t(c.value), buffer.data(), c.length, c.base, &complete)
                             : NumToStr(uint32_t(c.value), buffer.data(), c.length, c.base, &complete);
        EXPECT_EQ(std::string(buffer.data(), size_t(n)), c.text) << c.value << " base " << c.base;
        EXPECT_EQ(buffer[size_t(n)], 0);
        EXPECT_EQ(complete, c.complete) << c.value << " base " << c.base;
        EXPECT_EQ(buffer[size_t(c.length)], '#');
    }
    EXPECT_EQ(reports.count(), 0u) << "with the complete flag nothing is reported";
}

TEST(NumToStr, ShortfallsAreReportedWithoutTheCompleteFlag) {
    CapturedReports reports;
    char buffer[4];
    EXPECT_EQ(NumToStr(uint32_t(255), buffer, 2, 16, nullptr), 1);
    EXPECT_TRUE(reports.contains(
        "Incomplete conversion in NumToStr: buffer provided was not large enough to represent the number in base 16."));
    reports.clear();
    EXPECT_EQ(NumToStr(int32_t(-5), buffer, 2, 10, nullptr), 1);
    EXPECT_TRUE(reports.contains("Unable to include sign in NumToStr: buffer too small."));
    reports.clear();
    buffer[0] = 'x';
    EXPECT_EQ(NumToStr(int32_t(5), buffer, 1, 10, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(reports.contains("NumToStr requires at least 2 bytes in the input buffer."));
}

TEST(NumToStr, DecimalFormsAndTheIntegerTextRoutine) {
    char buffer[32];
    EXPECT_EQ(NumToDecStr(-2147483647 - 1, buffer, 32), 11);
    EXPECT_STREQ(buffer, "-2147483648");
    EXPECT_EQ(UNumToDecStr(4294967295u, buffer, 32), 10);
    EXPECT_STREQ(buffer, "4294967295");
    int8_t const i8 = -1;
    EXPECT_EQ(IntToTextInBase(&i8, buffer, 32, 10, 1, kNumInt8), 2);
    EXPECT_STREQ(buffer, "-1");
    EXPECT_EQ(IntToTextInBase(&i8, buffer, 32, 16, 0, kNumInt8), 8);
    EXPECT_STREQ(buffer, "FFFFFFFF");
    uint64_t const u64 = 0x123456789ABCDEF0ull;
    EXPECT_EQ(IntToTextInBase(&u64, buffer, 32, 16, 0, kNumUInt64), 16);
    EXPECT_STREQ(buffer, "123456789ABCDEF0");
    double const d = 1;
    EXPECT_EQ(IntToTextInBase(&d, buffer, 32, 10, 1, kNumDouble), 0);
}

TEST(NumText, PrefixTables) {
    EXPECT_STREQ(gEngPrefixStr[9], "k");
    EXPECT_EQ(gEngPrefixExp[9], 3);
    EXPECT_STREQ(gEngPrefixStr[19], "da");
    EXPECT_EQ(gEngPrefixExp[19], 1);
    for (int32_t i = 1; i <= 16; ++i)
        EXPECT_EQ(gEngPrefixExp[i] % 3, 0) << i;
    EXPECT_EQ(gBuffSize32[10], 12);
    EXPECT_EQ(gBuffSize64[2], 64);
    EXPECT_EQ(gBuffSize32[3], 0);
}

}  // namespace ZB_FILE_LOCAL
