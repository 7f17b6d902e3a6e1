/*
 * Checks how floating-point values are classified, converted to and from a 16-byte big-endian
 * binary128 form, and written and read as text. Most inputs are given as bit patterns, because
 * signed zeros, subnormals and the two kinds of NaN cannot be told apart reliably by value. Small
 * helpers turn patterns into flattened bytes and back, and the round-trip fixture chains both
 * conversions. The text tests take the C library as the reference and run fixed edge cases as well
 * as seeded random values, so a failure repeats on every run.
 */
#include "manager/numeric/FloatClassify.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "NumericExpect.h"

namespace ZB_FILE_LOCAL {

using numeric_test::Bits;
using numeric_test::FromBits;
using numeric_test::kInf;

using Flat = std::array<unsigned char, kFlatExtSize>;

// Lays out hi and then lo, most significant byte first. For hi = 0x3FFF000000000000 the shift by
// 56 gives byte 0 = 0x3F and the shift by 48 gives byte 1 = 0xFF. Working with shifts keeps the
// expected bytes independent of the host's byte order.
Flat FlatOf(uint64_t hi, uint64_t lo) {
    Flat f{};
    for (int i = 0; i < 8; ++i) {
        f[i] = static_cast<unsigned char>(hi >> (56 - 8 * i));
        f[8 + i] = static_cast<unsigned char>(lo >> (56 - 8 * i));
    }
    return f;
}

Flat ToFlat(double v) {
    Flat f;
    // The filler makes any byte that the conversion leaves unwritten visible in the comparison.
    f.fill(0xAA);
    DoubleToFlatExt(&v, f.data());
    return f;
}

// Returns the bits and not the double, so that callers can tell -0 from +0 and one NaN pattern
// from another. The starting value is an ordinary number that no expected result uses.
uint64_t FromFlat(Flat const& f) {
    double v = 12345.0;
    FlatExtToDouble(f.data(), &v);
    return Bits(v);
}

std::string Hex(Flat const& f) {
    std::string s;
    // Room for two digits, the blank and the terminating null.
    char buf[4];
    for (unsigned char c : f) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

// --- ClassifyFloatNumber -------------------------------------------------

struct DoubleClassCase {
    uint64_t bits;
    int32_t typeCode;
    int32_t expected;
};

// With type codes 10 and 11 the value is read as a double: an exponent of all ones with a zero
// fraction is an infinity, and with any other fraction a NaN, whatever its sign. Zeros, subnormals
// and finite numbers are ordinary. Other type codes give ordinary even for infinite or NaN bits,
// so the code has to be looked at before the value.
TEST(ClassifyFloatNumber, DoublesAndExtendedByBits) {
    DoubleClassCase const cases[] = {
        {0xFFF8000000000000, 10, kFloatNaN},     // negative quiet NaN
        {0x7FF8000000000000, 10, kFloatNaN},
        {0x7FF0000000000001, 10, kFloatNaN},     // signalling NaN
        {0xFFF0000000000000, 10, kFloatNegInf},
        {0x7FF0000000000000, 10, kFloatPosInf},
        {0x3FF0000000000000, 10, kFloatOrdinary},
        {0x8000000000000000, 10, kFloatOrdinary},
        {0x0000000000000001, 10, kFloatOrdinary},
        {0x7FEFFFFFFFFFFFFF, 10, kFloatOrdinary},
        {0xFFF0000000000000, 11, kFloatNegInf},  // extended is read as a double
        {0x7FF0000000000001, 11, kFloatNaN},
        // Whose first 32 bits in big-endian order are a single infinity.
        {0x7F80000000000000, 11, kFloatOrdinary},
        {0x7FF8000000000000, 3, kFloatOrdinary},  // not a float type code
        {0x7FF0000000000000, 12, kFloatOrdinary},
        {0x7FF0000000000000, 0x1A, kFloatOrdinary},
    };
    for (auto const& c : cases) {
        double const v = FromBits(c.bits);
        EXPECT_EQ(ClassifyFloatNumber(&v, c.typeCode), c.expected)
            << std::hex << c.bits << " type " << std::dec << c.typeCode;
    }
}

// Type code 9 reads four bytes. The patterns sit right at the borders: 0x7F7FFFFF is the largest
// finite single, 0x7F800000 is infinity, and 0x7F800001 is already a NaN.
TEST(ClassifyFloatNumber, SinglesByBits) {
    struct Case {
        uint32_t bits;
        int32_t expected;
    } const cases[] = {
        {0x7F800000, kFloatPosInf}, {0xFF800000, kFloatNegInf}, {0x7FC00000, kFloatNaN},
        {0xFFFFFFFF, kFloatNaN},    {0x7F800001, kFloatNaN},    {0x3F800000, kFloatOrdinary},
        {0x00000001, kFloatOrdinary}, {0x7F7FFFFF, kFloatOrdinary},
    };
    for (auto const& c : cases) {
        float const v = std::bit_cast<float>(c.bits);
        EXPECT_EQ(ClassifyFloatNumber(&v, 9), c.expected) << std::hex << c.bits;
    }
}

TEST(ClassifyFloatNumber, NullValueIsOrdinary) {
    // Type code 10 would otherwise have the value read, so this result depends on the pointer
    // being tested first.
    EXPECT_EQ(ClassifyFloatNumber(nullptr, 10), kFloatOrdinary);
}

TEST(ClassifyFloatNumber, ReadsUnalignedValues) {
    unsigned char storage[16] = {};
    double const v = -kInf;
    // Copied bytewise because storing through a double pointer at an odd address would be
    // undefined. The classifier has to fetch the value with the same care.
    std::memcpy(storage + 1, &v, sizeof v);
    EXPECT_EQ(ClassifyFloatNumber(storage + 1, 10), kFloatNegInf);
}

// --- GetFPClass --------------------------------------------------------------

TEST(GetFPClass, AllTenClasses) {
    // Bit 51, the top bit of the fraction, separates quiet from signalling NaNs:
    // 0xFFF4000000000000 has only bit 50 set in its fraction and is signalling. NaNs share a class
    // across signs, while the other kinds have one class for each sign. 0x0010000000000000 is the
    // smallest normal, one step above the largest subnormal.
    struct Case {
        uint64_t bits;
        int32_t expected;
    } const cases[] = {
        {0x7FF0000000000001, kFPSignallingNaN}, {0xFFF4000000000000, kFPSignallingNaN},
        {0x7FF8000000000000, kFPQuietNaN},      {0xFFF8000000000000, kFPQuietNaN},
        {0xFFF0000000000000, kFPNegInf},        {0x7FF0000000000000, kFPPosInf},
        {0x800FFFFFFFFFFFFF, kFPNegSubnormal},  {0x0000000000000001, kFPPosSubnormal},
        {0x8000000000000000, kFPNegZero},       {0x0000000000000000, kFPPosZero},
        {0xBFF0000000000000, kFPNegNormal},     {0x3FF0000000000000, kFPPosNormal},
        {0x0010000000000000, kFPPosNormal},     {0x7FEFFFFFFFFFFFFF, kFPPosNormal},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(GetFPClass(FromBits(c.bits)), c.expected) << std::hex << c.bits;
    }
}

// --- DoubleToFlatExt ---------------------------------------------------------

struct ToFlatCase {
    uint64_t bits;
    uint64_t hi;
    uint64_t lo;
};

// The exponent is rebiased by 16383 - 1023 = 0x3C00, so 0x7FE becomes 0x43FE. The 52 fraction bits
// split into 48 in hi and 4 at the top of lo, which is why the last bit of a double lands on
// 0x1000000000000000. Each finite double fits exactly. A subnormal gets a leading one: 3 * 2^-1074
// is 1.5 * 2^-1073, giving exponent 16383 - 1073 = 0x3BCE and fraction 0x8000.
TEST(DoubleToFlatExt, WritesBinary128BigEndian) {
    ToFlatCase const cases[] = {
        {0x3FF0000000000000, 0x3FFF000000000000, 0},  // 1.0
        {0xC000000000000000, 0xC000000000000000, 0},  // -2.0
        {0x3FF8000000000000, 0x3FFF800000000000, 0},  // 1.5
        {0x3FF0000000000001, 0x3FFF000000000000, 0x1000000000000000},
        {0x7FEFFFFFFFFFFFFF, 0x43FEFFFFFFFFFFFF, 0xF000000000000000},
        {0x0010000000000000, 0x3C01000000000000, 0},  // smallest normal
        // Subnormals are normalised: 2^-1074 has exponent 16383 - 1074.
        {0x0000000000000001, 0x3BCD000000000000, 0},
        {0x8000000000000003, 0xBBCE800000000000, 0},
        {0x000FFFFFFFFFFFFF, 0x3C00FFFFFFFFFFFF, 0xE000000000000000},
        {0x0000000000000000, 0, 0},
        {0x8000000000000000, 0x8000000000000000, 0},
        {0x7FF0000000000000, 0x7FFF000000000000, 0},
        {0xFFF0000000000000, 0xFFFF000000000000, 0},
        // NaNs lose sign and payload: quiet becomes all ones, signalling a 1.
        {0x7FF8000000000000, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
        {0xFFFC000000001234, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
        {0x7FFFFFFF00000000, 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
        {0x7FF0000000000001, 0x7FFF000000000000, 1},
        {0xFFF7FFFFFFFFFFFF, 0x7FFF000000000000, 1},
    };
    for (auto const& c : cases) {
        Flat const got = ToFlat(FromBits(c.bits));
        EXPECT_EQ(Hex(got), Hex(FlatOf(c.hi, c.lo))) << std::hex << c.bits;
    }
}

// An offset of three suits no wider type, so the routine must store its bytes without assuming
// alignment. 1.0 starts with 3F FF and is zero from there on.
TEST(DoubleToFlatExt, WritesToUnalignedDestination) {
    unsigned char storage[kFlatExtSize + 3] = {};
    double const v = 1.0;
    DoubleToFlatExt(&v, storage + 3);
    EXPECT_EQ(storage[3], 0x3F);
    EXPECT_EQ(storage[4], 0xFF);
    for (size_t i = 5; i < sizeof storage; ++i) {
        EXPECT_EQ(storage[i], 0) << i;
    }
}

// --- FlatExtToDouble ---------------------------------------------------------

struct FromFlatCase {
    char const* what;
    uint64_t hi;
    uint64_t lo;
    uint64_t bits;
};

// A double keeps the top four bits of lo, so for normal results bit 59 is the half unit. It alone
// decides: when set, the magnitude grows by one unit, ties included, and lower bits are ignored. A
// carry may run into the exponent, as from just below 2 to 2.0. The top binade is truncated
// instead, so all ones at 0x43FE yields the largest finite double and not infinity.
TEST(FlatExtToDouble, ReadsRoundsAndSaturates) {
    // For subnormal results the deciding bit moves up one place with each halving: bit 60 at
    // 2^-1023, bit 61 at 2^-1024. At 2^-1075 it is the leading one itself, so the result is
    // 2^-1074, and anything smaller becomes a zero that keeps its sign. A NaN is judged by bit 79,
    // not by the top fraction bit, so 0x7FFF800000000000 comes back as the signalling pattern.
    FromFlatCase const cases[] = {
        {"1.5", 0x3FFF800000000000, 0, 0x3FF8000000000000},
        {"1.5 and bit 59", 0x3FFF800000000000, 0x0800000000000000, 0x3FF8000000000001},
        {"half unit rounds away from zero", 0xBFFF000000000000, 0x0800000000000000,
         0xBFF0000000000001},
        {"bits below bit 59 are ignored", 0x3FFF000000000000, 0x07FFFFFFFFFFFFFF,
         0x3FF0000000000000},
        {"carry into the exponent", 0x3FFFFFFFFFFFFFFF, 0xF800000000000000, 0x4000000000000000},
        {"exponent 0, fraction set", 0x0000000000000000, 1, 0},
        {"negative exponent 0, fraction set", 0x8000800000000000, 0, 0x8000000000000000},
        {"-0", 0x8000000000000000, 0, 0x8000000000000000},
        {"+inf", 0x7FFF000000000000, 0, 0x7FF0000000000000},
        {"-inf", 0xFFFF000000000000, 0, 0xFFF0000000000000},
        {"NaN with bit 79", 0xFFFF000000008000, 0, 0x7FFFFFFFFFFFFFFF},
        {"all-ones NaN", 0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF},
        {"NaN without bit 79", 0x7FFF800000000000, 0, 0x7FF0000000000001},
        {"NaN in the last bit", 0x7FFF000000000000, 1, 0x7FF0000000000001},
        {"above the double range", 0x43FF000000000000, 0, 0x7FF0000000000000},
        {"far above, negative", 0xFFFE000000000000, 0, 0xFFF0000000000000},
        {"largest binade is truncated", 0x43FEFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF,
         0x7FEFFFFFFFFFFFFF},
        {"next binade down rounds up", 0x43FDFFFFFFFFFFFF, 0xF800000000000000,
         0x7FE0000000000000},
        {"smallest normal", 0x3C01000000000000, 0, 0x0010000000000000},
        {"2^-1023", 0x3C00000000000000, 0, 0x0008000000000000},
        {"2^-1023, bit 60 rounds", 0x3C00000000000000, 0x1000000000000000, 0x0008000000000001},
        {"2^-1023 all ones carries to normal", 0x3C00FFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF,
         0x0010000000000000},
        {"2^-1024, bit 61 rounds", 0x3BFF000000000000, 0x2000000000000000, 0x0004000000000001},
        {"2^-1024 below the round bit", 0x3BFF000000000000, 0x1FFFFFFFFFFFFFFF,
         0x0004000000000000},
        {"2^-1074", 0x3BCD000000000000, 0, 1},
        {"-3 * 2^-1074", 0xBBCE800000000000, 0, 0x8000000000000003},
        {"2^-1075 rounds away to 2^-1074", 0x3BCC000000000000, 0, 1},
        {"below 2^-1075", 0x3BCBFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0},
        {"negative, below 2^-1075", 0xBBCB000000000000, 0, 0x8000000000000000},
        {"binary128 subnormal", 0x0000FFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(FromFlat(FlatOf(c.hi, c.lo)), c.bits) << c.what << ": " << std::hex << c.bits;
    }
}

TEST(FlatExtToDouble, ReadsFromUnalignedSource) {
    unsigned char storage[kFlatExtSize + 1] = {};
    Flat const f = FlatOf(0xC000000000000000, 0);
    // Moves the image to an odd address, so the reader must gather it bytewise.
    std::memcpy(storage + 1, f.data(), f.size());
    double v = 0;
    FlatExtToDouble(storage + 1, &v);
    EXPECT_EQ(v, -2.0);
}

// Every double except NaN survives the trip through the flattened form
// bit for bit; NaNs come back as the quiet or signalling pattern of their class.
class FlatExtRoundTrip : public ::testing::Test {
protected:
    // The fatal assertions return from this function only, so the calling loops go on to the next
    // pattern after a failure.
    static void Check(uint64_t bits) {
        double const v = FromBits(bits);
        uint64_t const back = FromFlat(ToFlat(v));
        if (std::isnan(v)) {
            // Bit 51 of the source selects the class. Sign and payload are already dropped on the
            // way out, so each class has a single pattern to come back as.
            uint64_t const expected =
                (bits & 0x0008000000000000) ? 0x7FFFFFFFFFFFFFFF : 0x7FF0000000000001;
            ASSERT_EQ(back, expected) << std::hex << bits;
        } else {
            ASSERT_EQ(back, bits) << std::hex << bits;
        }
    }
};

TEST_F(FlatExtRoundTrip, SpecialValues) {
    for (uint64_t bits : {uint64_t{0}, uint64_t{0x8000000000000000}, uint64_t{0x7FF0000000000000},
                          uint64_t{0xFFF0000000000000}, uint64_t{0x7FEFFFFFFFFFFFFF},
                          uint64_t{0xFFEFFFFFFFFFFFFF}, uint64_t{0x0010000000000000},
                          uint64_t{0x7FF8000000000000}, uint64_t{0xFFF0000000000001}}) {
        Check(bits);
    }
}

// The position of the highest set bit decides how far a subnormal is shifted on the way out and
// back, so each of the 52 positions is tried. Three fillings below it, empty, full and
// alternating, expose lost or misplaced bits: for k = 3 they are 8, 15 and 8 | 5 = 13.
TEST_F(FlatExtRoundTrip, EverySubnormalBitPosition) {
    for (int k = 0; k < 52; ++k) {
        uint64_t const top = uint64_t{1} << k;
        for (uint64_t sign : {uint64_t{0}, uint64_t{1} << 63}) {
            Check(sign | top);
            Check(sign | (top | (top - 1)));  // all bits up to k
            Check(sign | (top | ((top - 1) & 0x5555555555555555)));
        }
    }
}

TEST_F(FlatExtRoundTrip, EveryExponentOfNormals) {
    // Leaves out 0 and 0x7FF, which mark zeros and subnormals or infinities and NaNs. The
    // truncation in the top binade does no harm here, since a widened double has only zeros below
    // its last bit.
    for (uint64_t e = 1; e < 0x7FF; ++e) {
        for (uint64_t fraction : {uint64_t{0}, uint64_t{1}, uint64_t{0x000FFFFFFFFFFFFF},
                                  uint64_t{0x0008000000000000}, uint64_t{0x0001234567890ABC}}) {
            Check((e << 52) | fraction);
            Check((uint64_t{1} << 63) | (e << 52) | fraction);
        }
    }
}

TEST_F(FlatExtRoundTrip, PseudoRandomBitPatterns) {
    // A fixed nonzero start for the xorshift steps below. Shifts and exclusive ors would keep a
    // zero state at zero for good.
    uint64_t state = 0x9E3779B97F4A7C15;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        Check(state);
    }
}

// --- Text ----------------------------------------------------------------------

TEST(DoubleToText, FixedAndExponentialForms) {
    // The arguments after the buffer and its size are the number of decimals, the value, and a
    // flag for the exponential form. The return value counts the characters without the
    // terminating null: "1.500E+00" is 9.
    char buf[64];
    double const v = 1.5;
    EXPECT_EQ(DoubleToText(buf, sizeof buf, 3, &v, 1), 9);
    EXPECT_STREQ(buf, "1.500E+00");
    EXPECT_EQ(DoubleToText(buf, sizeof buf, 3, &v, 0), 5);
    EXPECT_STREQ(buf, "1.500");
    double const big = -1234.5;
    EXPECT_EQ(DoubleToText(buf, sizeof buf, 2, &big, 1), 9);
    EXPECT_STREQ(buf, "-1.23E+03");
}

TEST(DoubleToText, NeverWritesPastTheBuffer) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    double const v = 1e300;
    // A size of 4 leaves room for three characters and the null. The return value is still the
    // full length, 301 digits, the point and 10 decimals, so a caller can detect a cut by
    // comparing it with the size.
    int32_t const needed = DoubleToText(buf, 4, 10, &v, 0);
    EXPECT_EQ(needed, 301 + 1 + 10);
    EXPECT_STREQ(buf, "100");
    EXPECT_EQ(buf[4], 'x');
}

struct TextCase {
    char const* text;
    numeric_test::Expect expected;
};

// Infinity and NaN are recognised in several mixtures of case, and leading blanks are skipped.
// Text that is not a number, such as "abc", stores 0 and does not leave the previous value in
// place, which the preset of 99 would reveal.
TEST(TextToDouble, SpelledOutSpecialsAndNumbers) {
    using numeric_test::AnyNaN;
    using numeric_test::Exactly;
    TextCase const cases[] = {
        {"inf", Exactly(kInf)},      {"INF", Exactly(kInf)},     {"Inf", Exactly(kInf)},
        {"-Inf", Exactly(-kInf)},    {"-INF", Exactly(-kInf)},   {"NaN", AnyNaN()},
        {"nan", AnyNaN()},           {" inf", Exactly(kInf)},    {"2.5", Exactly(2.5)},
        {"-1e-3", Exactly(-1e-3)},   {"  42", Exactly(42)},      {"abc", Exactly(0)},
        {"", Exactly(0)},
    };
    for (auto const& c : cases) {
        double v = 99;
        TextToDouble(c.text, &v);
        EXPECT_TRUE(numeric_test::Matches(v, c.expected)) << '"' << c.text << '"';
    }
}

// What the C library reads; the engine reads the same bits.
double ReadByCLibrary(char const* text) {
    double v = 0;
    // Without a conversion sscanf leaves v alone or reports the end of input, and both count as 0
    // here to match what TextToDouble stores for such text.
    if (std::sscanf(text, "%lf", &v) != 1)
        v = 0;
    return v;
}

TEST(TextToDouble, ReadsEdgeTextsAsTheCLibrary) {
    // Covers incomplete exponents, stray signs, trailing characters and values at the limits of
    // the range. 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even
    // one below. 2.4703282292062327e-324 lies just under half the smallest subnormal and becomes
    // 0. The bit comparison also requires "-0" to keep its sign.
    for (char const* text :
         {"0", "-0", "+0.0", "+5", "-5.", ".5", "-.5", "5.", "1e", "1e+", "1e-", "1e400", "-1e400", "1e-400",
          "4.9e-324", "2.4703282292062327e-324", "2.2250738585072011e-308", "1.7976931348623157e308",
          "1.7976931348623159e308", "0x1p3", "00012", "1.5e-3x", "1.5 ", "12345678901234567890123456789",
          "0.30000000000000001665334536937734810635447502136230468750000000000001", "1E5", "1e05", "9007199254740993",
          ".", "-", "+", "e5", "--1", "+-1", "1.2.3", "1,5"}) {
        double v = 99;
        TextToDouble(text, &v);
        EXPECT_EQ(Bits(v), Bits(ReadByCLibrary(text))) << '"' << text << '"';
    }
}

// A million random values in the texts the engine writes, read back.
TEST(TextToDouble, ReadsAMillionRandomTextsAsTheCLibrary) {
    std::mt19937_64 rng(211);
    char const* const formats[] = {"%.17g", "%.6f", "%.3e", "%g", "%.0f", "%.20e"};
    // The longest text comes from "%.6f" near the top of the range: a sign, 309 digits, the point
    // and 6 decimals, 317 characters in all.
    char text[512];
    int differ = 0;
    for (int i = 0; i < 1000000; ++i) {
        uint64_t bits = rng();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // Raw bits mostly give extreme exponents. Every second value, and any that is not finite,
        // is therefore replaced by a signed integer below 2^52 in magnitude or equal to it, scaled
        // by 2^-80 to 2^39, which brings in numbers of everyday size.
        if (!std::isfinite(value) || i % 2 == 0)
            value = std::ldexp(static_cast<double>(static_cast<int64_t>(bits >> 11)) - 4503599627370496.0,
                               static_cast<int>(rng() % 120) - 80);
        std::snprintf(text, sizeof text, formats[i % 6], value);
        double v = 99;
        TextToDouble(text, &v);
        // The counter advances only on a mismatch, and the first nine are printed. The check after
        // the loop then reports the total.
        if (Bits(v) != Bits(ReadByCLibrary(text)) && ++differ < 10)
            ADD_FAILURE() << text;
    }
    EXPECT_EQ(differ, 0);
}

TEST(TextToDouble, NaNTextGivesTheEngineNaN) {
    for (char const* text : {"NaN", "nan", "NAN"}) {
        double v = 0;
        TextToDouble(text, &v);
        // Tests the exact pattern, since isnan would accept any NaN. It differs from the all-ones
        // pattern that FlatExtToDouble produces.
        EXPECT_EQ(Bits(v), uint64_t{0x7FFFFFFF00000000}) << text;
    }
}

// DoubleToText writes what the C library's "%.*f" and "%.*E" write, for
// random values over the whole exponent range, every precision it is given
// and buffers that cut the text.
TEST(DoubleToText, AgreesWithTheCLibrary) {
    std::mt19937_64 rng(107);
    // Holds both zeros, halves that are ties at precision 0, subnormals, the largest double,
    // infinities and a NaN. 9.9999995 gains a digit when rounded to three decimals, becoming
    // 10.000.
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 1e-320, 5e-324, 1.7976931348623157e308,
                                  9.9999995, 0.1, 1e22, 123456789.0, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = rng();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
        values.push_back(std::ldexp(static_cast<double>(rng() % 2000000) - 1000000.0, static_cast<int>(rng() % 80) - 60));
    }
    for (double const v : values) {
        for (int32_t const precision : {0, 1, 3, 6, 17, 40, 63}) {
            for (int32_t const exponential : {0, 1}) {
                // The large size holds the longest text possible here, 309 digits, a point, 63
                // decimals and a sign. The small one cuts most texts and so tests the truncated
                // form.
                for (size_t const size : {size_t(512), size_t(8)}) {
                    char mine[512];
                    char theirs[512];
                    // Both buffers get the same filler because the comparison below covers the
                    // whole given size, including the bytes after the null. Using the rest of the
                    // buffer as scratch space would be noticed.
                    std::memset(mine, 'x', sizeof mine);
                    std::memset(theirs, 'x', sizeof theirs);
                    int32_t const n = DoubleToText(mine, size, precision, &v, exponential);
                    int const m = std::snprintf(theirs, size, exponential ? "%.*E" : "%.*f", precision, v);
                    // snprintf returns the length the full text would have, even when it is cut,
                    // and DoubleToText has to return the same.
                    ASSERT_EQ(n, m) << v << " " << precision << " " << exponential;
                    ASSERT_EQ(std::string(mine, std::min<size_t>(size, 512)), std::string(theirs, std::min<size_t>(size, 512)))
                        << v << " " << precision << " " << exponential;
                }
            }
        }
    }
}

// A million random values written in the fixed and exponential forms at the
// precisions the number texts use, each as the C library writes it.
TEST(DoubleToText, WritesAMillionRandomValuesAsTheCLibrary) {
    std::mt19937_64 rng(307);
    int32_t const precisions[] = {6, 17, 0, 3, 12};
    char mine[512];
    char theirs[512];
    int differ = 0;
    for (int i = 0; i < 1000000; ++i) {
        uint64_t const bits = rng();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || i % 2 == 0)
            value = std::ldexp(static_cast<double>(static_cast<int64_t>(bits >> 11)) - 4503599627370496.0,
                               static_cast<int>(rng() % 120) - 80);
        // The form changes after each run of five precisions, so ten consecutive values meet every
        // pairing. For i = 7 the precision is precisions[2] = 0 and the form is exponential.
        int32_t const precision = precisions[i % 5];
        int32_t const exponential = (i / 5) % 2;
        int32_t const n = DoubleToText(mine, sizeof mine, precision, &value, exponential);
        int const m = std::snprintf(theirs, sizeof theirs, exponential ? "%.*E" : "%.*f", precision, value);
        // Compares the length as well as the text. The message builds its string from n only when
        // n lies inside the buffer, because a wrong length is one of the failures being reported.
        if ((n != m || std::strcmp(mine, theirs) != 0) && ++differ < 10)
            ADD_FAILURE() << theirs << " written as " << std::string(mine, n > 0 && n < 512 ? size_t(n) : 0);
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace ZB_FILE_LOCAL
