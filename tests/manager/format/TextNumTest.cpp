/*
 * Checks the readers that turn text into numbers, from the digit scanners through SI prefixes and
 * floating point to the full-text and stream versions. The pointer-based readers advance the
 * caller's position past what they used, so cases compare the value and the distance moved.
 * TextToNumEx instead judges the whole text: it may store a number and still return 0 when
 * something is left over. Stream readers run on TestStream, which records positions and buffer
 * use. The final cases check that the functions are reachable by symbol name and by slot number.
 */
#include "manager/format/TextNum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "manager/format/NumText.h"
#include "manager/format/TextNumStream.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"
#include "platform/PlatformModules.h"
#include "support/MemoryTestSupport.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

using ReaderFn = int32_t (*)(char const**, int32_t, int32_t);

// value is always 32 bits wide, so a large unsigned result is written as its bits: 4294967295
// appears as -1.
struct IntCase {
    char const* name;
    ReaderFn reader;
    char const* text;
    int32_t typeCode;
    int32_t value;
    int32_t used;  // bytes the position moves
};

// Decimal text clamps to the range of the type, so 300 gives 127 for int8. Hexadecimal text may
// fill the bits of a signed type, so "ff" is -1 there, while "1ff" needs a ninth bit and clamps to
// 127. Digits past saturation are still consumed, and a text without digits moves nothing, not
// even over its spaces or sign.
IntCase const kIntCases[] = {
    {"spaces sign digits", DecStrToNum, "  -12x", kNumInt32, -12, 5},
    {"plus sign", DecStrToNum, "+7", kNumInt32, 7, 2},
    {"saturates high", DecStrToNum, "99999999999", kNumInt32, 2147483647, 11},
    {"saturates low", DecStrToNum, "-99999999999", kNumInt32, -2147483647 - 1, 12},
    {"int32 minimum exactly", DecStrToNum, "-2147483648", kNumInt32, -2147483647 - 1, 11},
    {"int8 clamps", DecStrToNum, "300", kNumInt8, 127, 3},
    {"int8 clamps low", DecStrToNum, "-300", kNumInt8, -128, 4},
    {"uint8 negative", DecStrToNum, "-5", kNumUInt8, 0, 2},
    {"uint8 high", DecStrToNum, "300", kNumUInt8, 255, 3},
    {"uint16 high", DecStrToNum, "70000", kNumUInt16, 65535, 5},
    {"int16 clamps", DecStrToNum, "40000", kNumInt16, 32767, 5},
    {"uint32 from a signed reader", DecStrToNum, "4000000000", kNumUInt32, int32_t(4000000000u), 10},
    {"hex int8 wraps below 256", HexStrToNum, "ff", kNumInt8, -1, 2},
    {"hex int8 above 255", HexStrToNum, "1ff", kNumInt8, 127, 3},
    {"hex int16", HexStrToNum, "FFFF", kNumInt16, -1, 4},
    {"hex int32 as unsigned", HexStrToNum, "FFFFFFFF", kNumInt32, -1, 8},
    {"hex signed type saturates", HexStrToNum, "1FFFFFFFF", kNumInt32, 2147483647, 9},
    {"hex unsigned type saturates", HexStrToNum, "1FFFFFFFF", kNumUInt32, -1, 9},
    {"hex negative", HexStrToNum, "-10", kNumInt32, -16, 3},
    {"hex stops at g", HexStrToNum, "fg", kNumInt32, 15, 1},
    {"octal", OctStrToNum, "777", kNumInt32, 511, 3},
    {"octal stops at 8", OctStrToNum, "78", kNumInt32, 7, 1},
    {"binary", BinStrToNum, "1012", kNumInt32, 5, 3},
    {"unsigned takes no sign", UDecStrToNum, "-5", kNumUInt32, 0, 0},
    {"unsigned saturates", UDecStrToNum, "4294967296", kNumUInt32, -1, 10},
    {"no digits", DecStrToNum, "x", kNumInt32, 0, 0},
    {"only spaces", DecStrToNum, "   ", kNumInt32, 0, 0},
    {"sign alone", DecStrToNum, "-", kNumInt32, 0, 0},
    {"empty", DecStrToNum, "", kNumInt32, 0, 0},
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(IntCase const& c, std::ostream* os) { *os << c.name; }

// Serves the table-driven test alone; the TEST cases that share its name run on the plain
// GoogleTest base class.
class IntReaders : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntReaders, ReadSaturateAndFit) {
    IntCase const& c = GetParam();
    char const* p = c.text;
    EXPECT_EQ(c.reader(&p, int32_t(std::strlen(c.text)), c.typeCode), c.value);
    EXPECT_EQ(p - c.text, c.used);
}

INSTANTIATE_TEST_SUITE_P(Table, IntReaders, ::testing::ValuesIn(kIntCases), [](auto const& info) {
    // GoogleTest accepts letters, digits and underscores in a parameter name, so other characters
    // are replaced: "int8 clamps" becomes "int8_clamps". Names in the table must still differ
    // after this.
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(IntReaders, NeverReadBeyondTheLength) {
    char const text[] = "12345";
    char const* p = text;
    // Three more digits follow, so a reader that ignored the length would return 12345.
    EXPECT_EQ(DecStrToNum(&p, 2, kNumInt32), 12);
    EXPECT_EQ(p, text + 2);
    p = text;
    // Zero and negative lengths read nothing and leave the position alone. Below, both a null
    // address and an address holding null give 0.
    EXPECT_EQ(DecStrToNum(&p, 0, kNumInt32), 0);
    EXPECT_EQ(DecStrToNum(&p, -3, kNumInt32), 0);
    EXPECT_EQ(p, text);
    EXPECT_EQ(DecStrToNum(nullptr, 5, kNumInt32), 0);
    char const* none = nullptr;
    EXPECT_EQ(DecStrToNum(&none, 5, kNumInt32), 0);
}

TEST(IntReaders, SixtyFourBitReader) {
    // "zz" in base 36 is 35 * 36 + 35 = 1295. A saturated unsigned value shows as -1, since the
    // result is stored as a signed 64-bit number.
    struct {
        char const* text;
        int32_t type;
        int32_t base;
        int32_t unsignedFlag;
        int64_t value;
    } const cases[] = {
        {"zz", kNumInt64, 36, 0, 1295},
        {"9223372036854775807", kNumInt64, 10, 0, INT64_MAX},
        {"9223372036854775808", kNumInt64, 10, 0, INT64_MAX},
        {"-9223372036854775809", kNumInt64, 10, 0, INT64_MIN},
        {"18446744073709551616", kNumUInt64, 10, 1, -1},
        {"ffffffffffffffff", kNumInt64, 16, 0, -1},
        {"1ffffffffffffffff", kNumInt64, 16, 0, INT64_MAX},
        // Other type codes read in 32 bits and are widened by their signedness.
        {"4294967296", kNumInt32, 10, 0, 2147483647},
        {"4294967295", kNumUInt32, 10, 1, 4294967295ll},
        {"ffffffff", kNumInt32, 16, 0, 4294967295ll},
        {"300", kNumInt8, 10, 0, 127},
    };
    for (auto const& c : cases) {
        char const* p = c.text;
        // The odd starting value reveals a call that reports success without storing.
        int64_t v = 12345;
        EXPECT_EQ(RTStrToNum64(&p, int32_t(std::strlen(c.text)), c.type, c.base, c.unsignedFlag, &v), 1) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // The position must stand on the terminator, so saturated digits were consumed too.
        EXPECT_EQ(*p, 0) << c.text;
    }
    char const* p = "12";
    int64_t v = 7;
    // Bases 1 and 37 lie just outside the accepted range; they return 0 and leave v at 7.
    EXPECT_EQ(RTStrToNum64(&p, 2, kNumInt64, 1, 0, &v), 0);
    EXPECT_EQ(RTStrToNum64(&p, 2, kNumInt64, 37, 0, &v), 0);
    // A null result pointer is accepted: the text is read and the call still succeeds.
    EXPECT_EQ(RTStrToNum64(&p, 2, kNumUInt64, 10, 1, nullptr), 1);
    p = "-12";
    // The unsigned reader takes no sign, so it finds no number, and v keeps its 7.
    EXPECT_EQ(RTStrToNum64(&p, 3, kNumUInt64, 10, 1, &v), 0);
    EXPECT_EQ(v, 7);
}

TEST(ScanNumberEnd, Extents) {
    // The end is the offset just past the number, 0 if there is none. An exponent counts once it
    // has a digit: "1.5e+" ends at 3 but "1.5e +3" at 7. A sign is allowed before inf but not
    // before nan, and with a comma as separator "1.5" ends after the 1.
    struct {
        char const* text;
        int32_t separator;
        int32_t end;
    } const cases[] = {
        {"-nan", '.', 0},     {"nan", '.', 3},         {"NaNx", '.', 3},     {"+INF", '.', 4},
        {"- inf", '.', 5},    {"1.5e", '.', 3},        {"1.5e+", '.', 3},    {"1.5E-7", '.', 6},
        {"1.5e +3", '.', 7},  {".5", '.', 2},          {"5.", '.', 2},       {".", '.', 0},
        {"  - 12.5E - 3xyz", '.', 13}, {"1,5", ',', 3}, {"1.5", ',', 1},    {"", '.', 0},
        {"e5", '.', 0},       {"12ab", '.', 2},
    };
    for (auto const& c : cases) {
        int32_t const n = int32_t(std::strlen(c.text));
        EXPECT_EQ(ScanNumberEnd(c.text, n, c.separator) - c.text, c.end) << c.text;
    }
    char const text[] = "1e5";
    EXPECT_EQ(ScanNumberEnd(text, 2, '.'), text + 1) << "the exponent's digit lies beyond the length";
    char const point[] = "2.5x";
    EXPECT_EQ(ScanNumberEndDefault(point, 4), point + 3);
    EXPECT_EQ(ScanNumberEnd(nullptr, 4, '.'), nullptr);
}

TEST(SIToSciText, Rewrites) {
    // The prefix becomes an exponent and spaces go: "1.5 k" is "1.5e+3". "da" has to be told from
    // "d", giving e+1 and e-1. An empty result marks a refusal, for a missing prefix, an existing
    // exponent, infinity or text after the prefix.
    struct {
        char const* text;
        int32_t separator;
        char const* out;
    } const cases[] = {
        {"1.5 k", '.', "1.5e+3"}, {"-2m", '.', "-2e-3"},    {"3 da", '.', "3e+1"},   {"5 d", '.', "5e-1"},
        {" + 7 M ", '.', "+7e+6"}, {"1,5 k", ',', "1,5e+3"}, {"1 y", '.', "1e-24"}, {"2h", '.', "2e+2"},
        {"1.5 kg", '.', ""},      {"inf k", '.', ""},       {"1.5", '.', ""},      {"k", '.', ""},
        {"1e3 k", '.', ""},       {"1.5 k x", '.', ""},     {"", '.', ""},
    };
    for (auto const& c : cases) {
        char out[64];
        int32_t const n = SIToSciText(c.text, int32_t(std::strlen(c.text)), out, 64, c.separator);
        EXPECT_EQ(std::string(out, size_t(n)), c.out) << c.text;
        if (n > 0) {
            EXPECT_EQ(out[n], 0);
        }
    }
    char out[8];
    // The text is 5 bytes long, so 9 are required and 8 are refused, although the result with its
    // NUL would take 7.
    EXPECT_EQ(SIToSciText("1.5 k", 5, out, 8, '.'), 0) << "needs length + 4 bytes";
    EXPECT_EQ(SIToSciText("1.5 k", 5, out, 9, '.'), 6);
    // The widest rewrite fits in exactly length + 4 bytes.
    EXPECT_EQ(SIToSciText("1y", 2, out, 6, '.'), 5);
    EXPECT_STREQ(out, "1e-24");
}

TEST(SIToSciText, ComplexParts) {
    // The two parts are rewritten separately, and one prefix is enough: "1.5E+3 -2 k i" keeps its
    // first part and changes the second. Without a prefix in either part, as in "1 +2 i", nothing
    // is produced.
    struct {
        char const* text;
        char const* out;
    } const cases[] = {
        {"1 k +2 m i", "1e+3+2e-3i"},
        {"1.5E+3 -2 k i", "1.5E+3 -2e+3i"},
        {"2 k arg 1", "2e+3arg 1"},
        {"5 k i", "5e+3i"},
        {"-1 k", "-1e+3"},
        {"1 +2 i", ""},
        {"", ""},
    };
    for (auto const& c : cases) {
        char out[64];
        int32_t const n = ComplexSIToSciText(c.text, int32_t(std::strlen(c.text)), out, 64, '.');
        EXPECT_EQ(std::string(out, size_t(n)), c.out) << c.text;
    }
    char tiny[6];
    // A buffer of 6 is shorter than the 10 bytes of input and is refused.
    EXPECT_EQ(ComplexSIToSciText("1 k +2 m i", 10, tiny, 6, '.'), 0);
}

class SciStrToDoubleTest : public MemoryTest {};

TEST_F(SciStrToDoubleTest, ReadsAndMoves) {
    // A prefix counts when allowed and directly after the digits, so "2 k" stops at 2. It does not
    // combine with an exponent: "1.5E3k" gives 1500 and leaves the k unread.
    struct {
        char const* text;
        int32_t allowPrefix;
        double value;
        int32_t used;
    } const cases[] = {
        {"1.5k", 1, 1500, 4},      {"1.5k", 0, 1.5, 3},     {"2 k", 1, 2, 1},      {"1.5e +3", 0, 1.5, 7},
        {"  -3.25xyz", 0, -3.25, 7}, {"1.5E3k", 1, 1500, 5}, {"4da", 1, 40, 3},    {"4d", 1, 0.4, 2},
        {"x", 1, 0, 0},            {"- 5", 0, -5, 3},       {"inf", 1, std::numeric_limits<double>::infinity(), 3},
    };
    for (auto const& c : cases) {
        char const* p = c.text;
        EXPECT_EQ(SciStrToDouble(&p, int32_t(std::strlen(c.text)), '.', c.allowPrefix), c.value) << c.text;
        EXPECT_EQ(p - c.text, c.used) << c.text;
    }
    char const* p = "1,25";
    EXPECT_EQ(SciStrToDouble(&p, 4, ',', 0), 1.25);
}

TEST_F(SciStrToDoubleTest, LongNumbersGoThroughAHeapBlockAndAreCut) {
    // The 1 stands at the 71st decimal place, hence 1e-71, and at 73 bytes the text takes the heap
    // path.
    std::string const text = "0." + std::string(70, '0') + "1";
    char const* p = text.c_str();
    EXPECT_DOUBLE_EQ(SciStrToDouble(&p, int32_t(text.size()), '.', 0), 1e-71);
    EXPECT_EQ(p, text.c_str() + text.size());
    // Beyond 1000 bytes the text is cut; the position still moves past all of it.
    std::string const huge = "0." + std::string(1200, '1');
    p = huge.c_str();
    // The digits beyond the cut are far below the precision of a double, so the result still
    // equals one ninth.
    EXPECT_DOUBLE_EQ(SciStrToDouble(&p, int32_t(huge.size()), '.', 0), 1.0 / 9);
    EXPECT_EQ(p, huge.c_str() + huge.size());
    // When the block cannot be allocated the reader returns 0.0.
    MemInjectAllocFailures(1);
    p = text.c_str();
    EXPECT_EQ(SciStrToDouble(&p, int32_t(text.size()), '.', 0), 0.0);
    // Turns the injected failure off again so that later allocations are not affected.
    MemInjectAllocFailures(0);
}

TEST(TypedReaders, StoreByTypeAndLeaveTheValueWithoutANumber) {
    char const* p = "2.5";
    int32_t i = 99;
    RTSciStrToNum(&p, 3, 0, kNumInt32, &i);
    EXPECT_EQ(i, 2);
    p = "3k";
    double d = 0;
    // Bit 16 of the type code allows SI prefixes here, so "3k" is 3000 and not 3.
    SciStrToTypedNum(&p, 2, kNumDouble | (1 << 16), &d, '.');
    EXPECT_EQ(d, 3000);
    // Text without a number must leave d at 7, so a caller can preset a default.
    p = "abc";
    d = 7;
    SciStrToTypedNum(&p, 3, kNumDouble, &d, '.');
    EXPECT_EQ(d, 7);
    p = "1";
    EXPECT_EQ(SciStrToTypedNum(&p, 1, 0x7F, &d, '.'), 0) << "not a numeric type";
    EXPECT_EQ(d, 7);
}

// ---------------------------------------------------------------------------

struct Complex {
    double re;
    double im;
};

class TextToNumExTest : public MemoryTest {
protected:
    // Wraps the code in a KCode because TextToNumEx takes it by address, and supplies the length,
    // a default code of -2 and a point as separator.
    static int32_t Read(char const* text, int32_t type, void* value, int32_t code = -2, int32_t separator = '.') {
        KCode const k = KCode(code);
        return TextToNumEx(text, int32_t(std::strlen(text)), type, value, &k, separator);
    }
};

TEST_F(TextToNumExTest, Reals) {
    // Leftover text gives result 0 but keeps the number read, so "5 x" stores 5. "1.5E" has no
    // exponent digits, so the E is taken as the prefix for 10 to the 18th; a small e is no prefix
    // and is left over. Code 68 reads "101" as 5, and 66 reads "ff" as 255.
    struct {
        char const* text;
        int32_t code;
        int32_t result;
        double value;
    } const cases[] = {
        {"1.5 k", -2, 1, 1500},  {"  2.25  ", -2, 1, 2.25}, {"5 x", -2, 0, 5},  {"", -2, 0, 0},
        {"-inf", -2, 1, -std::numeric_limits<double>::infinity()},
        {"101", 68, 1, 5},       {"ff", 66, 1, 255},        {"1.5E", -2, 1, 1.5e18},
        {"1.5e", -2, 0, 1.5},    {"3 ", 203, 0, -1},
    };
    for (auto const& c : cases) {
        // The last row expects this -1 back, which shows that nothing was stored.
        double v = -1;
        EXPECT_EQ(Read(c.text, kNumDouble, &v, c.code), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double nan = 0;
    EXPECT_EQ(Read("nan", kNumDouble, &nan), 1);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(Read("-nan", kNumDouble, &nan), 0);
    float f = 0;
    EXPECT_EQ(Read("0.1", kNumSingle, &f), 1);
    // Compared with 0.1f, since 0.1 as a double is a different value.
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(Read("1,5", kNumDouble, nullptr, -2, ','), 1);
}

TEST_F(TextToNumExTest, Integers) {
    int32_t i = 0;
    EXPECT_EQ(Read("  7  ", kNumInt32, &i, 64), 1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(Read("ff", kNumInt32, &i, 66), 1);
    EXPECT_EQ(i, 255);
    // The integer reader stops at the point, stores 1 and reports 0 for the unread ".5".
    EXPECT_EQ(Read("1.5", kNumInt32, &i, 64), 0);
    EXPECT_EQ(i, 1);
    int8_t b = 0;
    // Clamping to the type is still a success, unlike leftover text.
    EXPECT_EQ(Read("300", kNumInt8, &b, 64), 1);
    EXPECT_EQ(b, 127);
    uint64_t u = 0;
    EXPECT_EQ(Read("18446744073709551615", kNumUInt64, &u, 65), 1);
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_EQ(Read("x", kNumInt32, &i, 64), 0);
    // The number 15 is not accepted as a type, whereas a null destination below merely skips the
    // store.
    EXPECT_EQ(Read("5", 15, &i, 64), 0);
    EXPECT_EQ(Read("5", kNumInt32, nullptr, 64), 1);
}

TEST_F(TextToNumExTest, Complex) {
    // A lone number is the real part, and one followed by i the imaginary part. With "arg" the
    // numbers are magnitude and angle. "3 +4" lacks its i, so the result is 0 although both parts
    // are stored.
    struct {
        char const* text;
        int32_t code;
        int32_t result;
        double re;
        double im;
    } const cases[] = {
        {"3 +4 i", -2, 1, 3, 4},    {"3+4i", -2, 1, 3, 4},       {"3 - 4 i", -2, 1, 3, -4},
        {"2 arg 0", -2, 1, 2, 0},   {"2 ARG -0", -2, 1, 2, -0.0}, {"5 i", -2, 1, 0, 5},
        {"7", -2, 1, 7, 0},         {"  7  ", -2, 1, 7, 0},      {"1 k +2 k i", -2, 1, 1000, 2000},
        {"3 +4", -2, 0, 3, 4},      {"3 +4 i x", -2, 0, 3, 4},   {"5 x", -2, 0, 5, 0},
        {"1 +1 i", 201, 1, 1, 1},   {"3 arg", -2, 0, 3, 0},
    };
    for (auto const& c : cases) {
        Complex v{-1, -1};
        EXPECT_EQ(Read(c.text, kNumComplexDouble, &v, c.code), c.result) << c.text;
        // Zero compares equal to negative zero, so the row with "ARG -0" does not check the sign.
        EXPECT_EQ(v.re, c.re) << c.text;
        EXPECT_EQ(v.im, c.im) << c.text;
    }
    Complex v{};
    // With no digits before the i there is no number, and the real part becomes NaN.
    EXPECT_EQ(Read("i", kNumComplexDouble, &v), 0);
    EXPECT_TRUE(std::isnan(v.re));
    // The angle is half of pi, so 2 turns onto the imaginary axis. Its cosine is not exactly zero
    // in floating point, hence the tolerance for the real part.
    EXPECT_EQ(Read("2 arg 1.5707963267948966", kNumComplexDouble, &v), 1);
    EXPECT_NEAR(v.re, 0, 1e-15);
    EXPECT_DOUBLE_EQ(v.im, 2);
    float single[2];
    EXPECT_EQ(Read("1.5 -2.5 i", kNumComplexSingle, single), 1);
    EXPECT_EQ(single[0], 1.5f);
    EXPECT_EQ(single[1], -2.5f);
}

TEST_F(TextToNumExTest, TextToNumTakesTheLowHalfOfTheCode) {
    double v = 0;
    // The higher bit set in the code must be ignored; what remains is 68, which reads "101" as
    // binary 5.
    EXPECT_EQ(TextToNum("101", 3, kNumDouble, &v, 0x10000 | 68), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(TextToNum(nullptr, 3, kNumDouble, &v, -2), 0);
}

// ---------------------------------------------------------------------------

// A byte stream over a string, with the operations the readers use.
class TestStream {
public:
    // Passing false for charBufs makes MakeCharBuf fail, so a test can reach the path where a
    // reader gets no buffer.
    explicit TestStream(std::string text, bool charBufs = true) : m_text(std::move(text)), m_charBufs(charBufs) {}
    int32_t Remaining() const { return int32_t(m_text.size() - m_pos); }
    // Moves in either direction and stops at the ends of the text; it reports success even when
    // the move was shortened.
    int Move(int delta) {
        long const to = long(m_pos) + delta;
        m_pos = size_t(to < 0 ? 0 : to > long(m_text.size()) ? long(m_text.size()) : to);
        return 0;
    }
    // At the end it gives a zero byte and returns 4, without moving; otherwise it returns 0.
    int PeekCh(unsigned char& c) {
        if (m_pos >= m_text.size()) {
            c = 0;
            return 4;
        }
        c = static_cast<unsigned char>(m_text[m_pos]);
        return 0;
    }
    // Advances just when a byte was delivered, so repeated calls at the end leave the position
    // alone.
    int GetCh(unsigned char& c) {
        int const r = PeekCh(c);
        if (r == 0)
            ++m_pos;
        return r;
    }
    // Copies the next n bytes and moves past them, or returns null without moving if too few
    // remain. The copy has no terminator, and the next successful call reuses the storage.
    unsigned char* MakeCharBuf(int n) {
        if (!m_charBufs || n > Remaining())
            return nullptr;
        m_buffer.assign(m_text.begin() + long(m_pos), m_text.begin() + long(m_pos) + n);
        m_pos += size_t(n);
        ++m_made;
        return reinterpret_cast<unsigned char*>(m_buffer.data());
    }
    // Frees nothing; the count lets a test check that a buffer taken was also given back.
    void KillCharBuf() { ++m_killed; }

    size_t Pos() const { return m_pos; }
    int Made() const { return m_made; }
    int Killed() const { return m_killed; }

private:
    std::string m_text;
    bool m_charBufs;
    size_t m_pos = 0;
    std::vector<char> m_buffer;
    int m_made = 0;
    int m_killed = 0;
};

TEST(StreamReaders, Integers) {
    TestStream s("  -42;ff");
    int32_t status = 0;
    EXPECT_EQ(ReadIntFromStream(&s, -1, kNumInt32, &status, 10, 0), -42);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.Pos(), 5u);
    // The stream stands on the semicolon, so no integer is found and status becomes 1.
    EXPECT_EQ(ReadIntFromStream(&s, -1, kNumInt32, &status, 10, 0), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(s.Pos(), 5u) << "nothing taken";
    s.Move(1);
    // Cleared by hand so that the check after the next read cannot see the earlier failure.
    status = 0;
    EXPECT_EQ(ReadInt64FromStream(&s, -1, kNumInt64, &status, 16, 1), 255);
    EXPECT_EQ(status, 0);

    TestStream w("123456");
    EXPECT_EQ(ReadIntFromStream(&w, 3, kNumInt32, &status, 10, 0), 123) << "at most width bytes";
    // A width beyond the remaining three bytes is no error; reading stops at the end of the
    // stream.
    EXPECT_EQ(ReadInt64FromStream(&w, 99, kNumInt64, &status, 10, 0), 456);
    TestStream big("99999999999");
    EXPECT_EQ(ReadIntFromStream(&big, -1, kNumInt32, &status, 10, 0), 2147483647);
    TestStream none("-x");
    status = 0;
    ReadIntFromStream(&none, -1, kNumInt32, &status, 10, 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(none.Pos(), 0u) << "the look-ahead sign is given back";
}

TEST(StreamReaders, NumberExtentStepsBackOverLookAhead) {
    int32_t status = 0;
    TestStream a("1.5e+x");
    // The reader must look past "e+" to learn that no digit follows, and then moves back so that
    // the stream stands after "1.5".
    EXPECT_EQ(SkipNumberText(&a, -1, '.', &status), 3);
    EXPECT_EQ(a.Pos(), 3u);
    TestStream b("infinity");
    // "inf" is taken and the rest of the word stays in the stream.
    EXPECT_EQ(SkipNumberText(&b, -1, '.', &status), 3);
    TestStream c("-nan");
    EXPECT_EQ(SkipNumberText(&c, -1, '.', &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(c.Pos(), 0u);
    TestStream d("in");
    status = 0;
    // The stream ends before "inf" is complete, so both letters are given back.
    EXPECT_EQ(SkipNumberText(&d, -1, '.', &status), 0);
    EXPECT_EQ(d.Pos(), 0u);
    TestStream e("12345");
    EXPECT_EQ(SkipNumberText(&e, 2, '.', &status), 2);
}

TEST(StreamReaders, Floats) {
    TestStream s("1.5k rest");
    double d = 0;
    EXPECT_EQ(ReadFloatFromStream(&s, -1, kNumDouble | (1 << 16), &d, '.'), 0);
    EXPECT_EQ(d, 1500);
    // The prefix is consumed with the number, four bytes in all; without bit 16 in the type, the
    // second stream stops after three.
    EXPECT_EQ(s.Pos(), 4u);
    EXPECT_EQ(s.Made(), 1);
    // The one buffer taken must be released once.
    EXPECT_EQ(s.Killed(), 1);
    TestStream t("1.5k");
    EXPECT_EQ(ReadFloatFromStream(&t, -1, kNumDouble, &d, '.'), 0);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(t.Pos(), 3u);
    int32_t i = 5;
    TestStream u("x");
    // Result 1 means no number was found, and i keeps its 5.
    EXPECT_EQ(ReadFloatFromStream(&u, -1, kNumInt32, &i, '.'), 1);
    EXPECT_EQ(i, 5);
    TestStream v("2.5", false);
    // Result 2 means the buffer was refused. The number had already been scanned, so the position
    // has to return to 0.
    EXPECT_EQ(ReadFloatFromStream(&v, -1, kNumInt32, &i, '.'), 2);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(v.Pos(), 0u);
    TestStream w("-2.5e1");
    EXPECT_EQ(ReadFloatFromStream(&w, -1, kNumInt32, &i, '.'), 0);
    // The exponent is applied before the conversion to integer; otherwise the fraction would be
    // lost.
    EXPECT_EQ(i, -25);
}

TEST(TextNumSlots, NumberTextEntriesAreExportedByName) {
    struct {
        char const* name;
        void const* address;
    } const entries[] = {
        {"NumToText", reinterpret_cast<void const*>(&NumToText)},
        {"NumToTextByType", reinterpret_cast<void const*>(&NumToTextByType)},
        {"TextToNum", reinterpret_cast<void const*>(&TextToNum)},
        {"TextToNumEx", reinterpret_cast<void const*>(&TextToNumEx)},
        {"DecStrToNum", reinterpret_cast<void const*>(&DecStrToNum)},
        {"HexStrToNum", reinterpret_cast<void const*>(&HexStrToNum)},
    };
    for (auto const& e : entries) {
        // The symbol table hands addresses back as char pointers, so the entry is compared as a
        // plain address; a renamed or unregistered function stops the test at the lookup.
        char* value = nullptr;
        ASSERT_EQ(symFindByName(sysSymTbl, e.name, &value, nullptr), OK) << e.name;
        EXPECT_EQ(static_cast<void const*>(value), e.address) << e.name;
    }
}

TEST(TextNumSlots, CallbackSlotsBindTheReaders) {
    // Each row ties a slot number to its function, so reordering or renumbering the slots shows up
    // here.
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(615, DecStrToNum),
        ZB_EXPECTED_SLOT(616, UDecStrToNum),
        ZB_EXPECTED_SLOT(617, HexStrToNum),
        ZB_EXPECTED_SLOT(618, OctStrToNum),
        ZB_EXPECTED_SLOT(619, RTSciStrToNum),
        ZB_EXPECTED_SLOT(620, RTStrToNum64),
    });
}

}  // namespace ZB_FILE_LOCAL
