// Numbers read from long strings at an offset, in every mode and into every
// kind of numeric type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "data/arrays/NumStrToNum.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

// Reads numbers from counted strings with NumStrToNumWithBase, which takes an offset, a mode and a
// numeric type, stores the value and returns the offset just past the number. Where there is no
// number it returns the offset it was given, and for bad arguments -1; in both cases the
// destination stays as it was. To prove that, the tests fill a buffer with kUntouched before the
// call and look for changed bytes afterwards. Each test ends by checking that no handle is left
// alive.
constexpr uint8_t kUntouched = 0xA5;

class NumStrToNumTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
    LiveHandles m_live;
};

// Only the character pointer is passed on, not the length, so a text with a zero byte inside would
// be cut there.
LStrHandle NewLStr(std::string const& s) {
    return reinterpret_cast<LStrHandle>(NewText(s.c_str()));
}

// Accepts null because one case reads from the null handle.
void Dispose(LStrHandle s) {
    if (s)
        DSDisposeHandle(reinterpret_cast<DSHandle>(s));
}

// The real part of the value of the type in the buffer.
double RealPart(int32_t type, uint8_t const* buf) {
    // A complex value starts with its real part, so one scalar from the front of the buffer serves
    // both kinds. Types other than the two single ones are read as an 8-byte double, extended
    // included; integer types must not come here.
    if (type == kNumSingle || type == kNumComplexSingle) {
        float f = 0;
        std::memcpy(&f, buf, sizeof f);
        return f;
    }
    double d = 0;
    std::memcpy(&d, buf, sizeof d);
    return d;
}

// True for n = 0.
bool Untouched(uint8_t const* buf, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (buf[i] != kUntouched)
            return false;
    return true;
}

// Sets the engine's decimal separator for its life.
class DecimalSeparator {
public:
    // The old separator is saved in the initializer list, before the body overwrites the global.
    explicit DecimalSeparator(uint8_t c) : m_saved(gDecimalPt) { gDecimalPt = c; }
    ~DecimalSeparator() { gDecimalPt = m_saved; }
    // A copy would restore the separator a second time, at the end of its own life.
    DecimalSeparator(DecimalSeparator const&) = delete;
    DecimalSeparator& operator=(DecimalSeparator const&) = delete;

private:
    uint8_t m_saved;
};

TEST_F(NumStrToNumTest, IntegerModes) {
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    // The field next is an offset from the start of the string, not a count of characters:
    // "ab12cd" read from 2 gives 4. Decimal values beyond the type's range stop at its limits. Hex
    // digits that just fill a signed type give its bit pattern, so ff is -1 as an int8, while 1ff
    // needs a ninth bit and becomes 127. Octal 777 is 7 * 64 + 7 * 8 + 7 = 511.
    struct Case {
        char const* what;
        char const* text;
        int32_t off, mode, type;
        int32_t next;
        int64_t value;  // as GetNumAsI64 reads the stored value
    } const cases[] = {
        {"spaces and a sign", "  -12x", 0, kNumStrDecimal, kNumInt32, 5, -12},
        {"a plus sign", "+7", 0, kNumStrDecimal, kNumInt16, 2, 7},
        {"from an offset", "ab12cd", 2, kNumStrDecimal, kNumInt32, 4, 12},
        {"int32 saturates", "99999999999", 0, kNumStrDecimal, kNumInt32, 11, 2147483647},
        {"int32 saturates below", "-99999999999", 0, kNumStrDecimal, kNumInt32, 12, -2147483647 - 1},
        {"int8 clamps", "300", 0, kNumStrDecimal, kNumInt8, 3, 127},
        {"int8 clamps below", "-300", 0, kNumStrDecimal, kNumInt8, 4, -128},
        {"uint8 clamps", "300", 0, kNumStrDecimal, kNumUInt8, 3, 255},
        {"uint16 reads unsigned", "65535", 0, kNumStrDecimal, kNumUInt16, 5, 65535},
        {"uint32 beyond int32", "4294967295", 0, kNumStrDecimal, kNumUInt32, 10, 4294967295},
        {"uint32 saturates", "4294967296", 0, kNumStrDecimal, kNumUInt32, 10, 4294967295},
        {"int64 beyond int32", "5000000000", 0, kNumStrDecimal, kNumInt64, 10, 5000000000},
        {"int64 saturates", "9223372036854775808", 0, kNumStrDecimal, kNumInt64, 19, kMax64},
        {"int64 at its least", "-9223372036854775808", 0, kNumStrDecimal, kNumInt64, 20, kMin64},
        {"uint64 at its largest", "18446744073709551615", 0, kNumStrDecimal, kNumUInt64, 20, -1},
        {"hex into int8", "ff", 0, kNumStrHex, kNumInt8, 2, -1},
        {"hex above int8", "1ff", 0, kNumStrHex, kNumInt8, 3, 127},
        {"hex into uint16", "FFFF", 0, kNumStrHex, kNumUInt16, 4, 65535},
        {"hex into int32", "ffffffff", 0, kNumStrHex, kNumInt32, 8, -1},
        {"hex into int64", "7FFFFFFFFFFFFFFF", 0, kNumStrHex, kNumInt64, 16, kMax64},
        {"hex into uint64", "ffffffffffffffff", 0, kNumStrHex, kNumUInt64, 16, -1},
        {"hex stops at a non-digit", "1aG", 0, kNumStrHex, kNumInt32, 2, 26},
        {"octal", "777", 0, kNumStrOctal, kNumInt16, 3, 511},
        {"octal stops at 8", "178", 0, kNumStrOctal, kNumInt32, 2, 15},
        {"octal into int64", "1000000000000", 0, kNumStrOctal, kNumInt64, 13, int64_t{1} << 36},
    };
    for (Case const& c : cases) {
        LStrHandle const s = NewLStr(c.text);
        // The widest integer type takes 8 bytes, so at least 8 more remain in which a stray write
        // would show.
        uint8_t buf[16];
        std::memset(buf, kUntouched, sizeof buf);
        // Digits of a number that is out of range are still consumed: 99999999999 into int32
        // returns 11, so a caller goes on behind the whole number.
        EXPECT_EQ(NumStrToNumWithBase(s, c.off, c.mode, c.type, buf), c.next) << c.what;
        // Reading back as a signed 64-bit value turns the largest uint64 into -1, which is what
        // the table expects.
        EXPECT_EQ(GetNumAsI64(c.type, buf), c.value) << c.what;
        auto const size = static_cast<size_t>(GetNumSize(c.type));
        EXPECT_TRUE(Untouched(buf + size, sizeof buf - size)) << c.what << ": nothing past the value";
        Dispose(s);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(NumStrToNumTest, FloatingPointMode) {
    double const inf = std::numeric_limits<double>::infinity();
    // The expected values can be compared exactly, because the types they are stored in hold them
    // without rounding: 1099511627775 is 2^40 - 1, well within a double's 53 bits. Into an integer
    // type the value is rounded, halves to even (2.5 gives 2), and then limited to the range, so
    // 1e9 gives 255 as a uint8.
    struct Case {
        char const* what;
        char const* text;
        uint8_t separator;
        int32_t mode, type;
        int32_t next;
        double value;
    } const cases[] = {
        {"a fraction", "3.25 V", '.', kNumStrFloat, kNumDouble, 4, 3.25},
        {"an exponent", "-1.5e3,", '.', kNumStrFloat, kNumDouble, 6, -1500},
        {"into single", "0.5", '.', kNumStrFloat, kNumSingle, 3, 0.5},
        {"into extended", "2", '.', kNumStrFloat, kNumExtended, 1, 2},
        {"into complex: the real part", "4.5", '.', kNumStrFloat, kNumComplexDouble, 3, 4.5},
        {"infinity", "-inf", '.', kNumStrFloat, kNumDouble, 4, -inf},
        {"the engine's separator", "3,25", ',', kNumStrFloat, kNumDouble, 4, 3.25},
        {"another separator ends it", "3.25", ',', kNumStrFloat, kNumDouble, 1, 3},
        {"into int32, rounded to even", "2.5", '.', kNumStrFloat, kNumInt32, 3, 2},
        {"into uint8, saturated", "1e9", '.', kNumStrFloat, kNumUInt8, 3, 255},
        {"decimal into double", "-12345678901", '.', kNumStrDecimal, kNumDouble, 12, -12345678901.0},
        {"hex into double", "ffffffffff", '.', kNumStrHex, kNumDouble, 10, 1099511627775.0},
        {"decimal into single complex", "3", '.', kNumStrDecimal, kNumComplexSingle, 1, 3},
    };
    for (Case const& c : cases) {
        // Lives for one turn of the loop, so the separator is in force during the read and
        // restored before the next case. With ',' the text "3.25" ends at the point and gives 3
        // with next 1.
        DecimalSeparator const separator(c.separator);
        LStrHandle const s = NewLStr(c.text);
        uint8_t buf[16];
        std::memset(buf, kUntouched, sizeof buf);
        EXPECT_EQ(NumStrToNumWithBase(s, 0, c.mode, c.type, buf), c.next) << c.what;
        // Integer destinations must be read through GetNumAsI64, since RealPart would take their
        // bytes for a double.
        if (GetNumClass(c.type) == kNumClassFloat || GetNumClass(c.type) == kNumClassComplex)
            EXPECT_EQ(RealPart(c.type, buf), c.value) << c.what;
        else
            EXPECT_EQ(static_cast<double>(GetNumAsI64(c.type, buf)), c.value) << c.what;
        Dispose(s);
    }
    // A complex value gets a zero imaginary part.
    LStrHandle const s = NewLStr("1.5");
    // Both parts start at 7, so the zero found in the second one must have been written by the
    // call.
    double pair[2] = {7, 7};
    EXPECT_EQ(NumStrToNumWithBase(s, 0, kNumStrFloat, kNumComplexDouble, pair), 3);
    EXPECT_EQ(pair[0], 1.5);
    EXPECT_EQ(pair[1], 0.0);
    Dispose(s);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(NumStrToNumTest, NoNumberLeavesTheValue) {
    // Here next always equals off: spaces or a sign that were passed over do not count when no
    // digit follows, so three spaces read from 1 give 1 back. An offset equal to the length is
    // valid and finds no number.
    struct Case {
        char const* what;
        char const* text;  // "<null>": the null handle
        int32_t off, mode, type;
        int32_t next;
    } const cases[] = {
        {"letters", "abc", 0, kNumStrDecimal, kNumInt32, 0},
        {"a sign alone", "-", 0, kNumStrDecimal, kNumInt32, 0},
        {"a sign for an unsigned type", "-5", 0, kNumStrDecimal, kNumUInt8, 0},
        {"spaces only", "   ", 1, kNumStrHex, kNumInt32, 1},
        {"8 in octal", "8", 0, kNumStrOctal, kNumInt32, 0},
        {"a point alone", ".", 0, kNumStrFloat, kNumDouble, 0},
        {"not a number after a sign", "-nan", 0, kNumStrFloat, kNumDouble, 0},
        {"at the end", "12", 2, kNumStrDecimal, kNumInt32, 2},
        {"the null string", "<null>", 0, kNumStrDecimal, kNumInt32, 0},
        {"the empty string", "", 0, kNumStrFloat, kNumDouble, 0},
    };
    for (Case const& c : cases) {
        // A marker text stands for the null handle, because a std::string must not be built from a
        // null pointer. It also keeps that case apart from the empty string.
        LStrHandle const s = std::string(c.text) == "<null>" ? nullptr : NewLStr(c.text);
        uint8_t buf[16];
        std::memset(buf, kUntouched, sizeof buf);
        EXPECT_EQ(NumStrToNumWithBase(s, c.off, c.mode, c.type, buf), c.next) << c.what;
        // The whole buffer is checked, since not even the bytes of the type may change.
        EXPECT_TRUE(Untouched(buf, sizeof buf)) << c.what;
        Dispose(s);
    }
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(NumStrToNumTest, BadArgumentsGiveMinusOne) {
    // Each case has one bad argument and is otherwise valid. The text has 2 characters, so 3 is
    // the first offset that is refused; -1 cannot be confused with a valid offset, which is 0 or
    // more.
    struct Case {
        char const* what;
        int32_t off, mode, type;
        bool withDst;
    } const cases[] = {
        {"a negative offset", -1, kNumStrDecimal, kNumInt32, true},
        {"an offset past the end", 3, kNumStrDecimal, kNumInt32, true},
        {"unsigned decimal is no mode", 0, 65, kNumInt32, true},
        {"binary is no mode", 0, 68, kNumInt32, true},
        {"mode 0", 0, 0, kNumInt32, true},
        {"type 0", 0, kNumStrDecimal, 0, true},
        {"a string type", 0, kNumStrDecimal, 0x30, true},
        {"an enumeration's code", 0, kNumStrFloat, 0x15, true},
        {"no destination", 0, kNumStrDecimal, kNumInt32, false},
    };
    LStrHandle const s = NewLStr("12");
    for (Case const& c : cases) {
        uint8_t buf[16];
        std::memset(buf, kUntouched, sizeof buf);
        EXPECT_EQ(NumStrToNumWithBase(s, c.off, c.mode, c.type, c.withDst ? buf : nullptr), -1) << c.what;
        EXPECT_TRUE(Untouched(buf, sizeof buf)) << c.what;
    }
    Dispose(s);
    EXPECT_EQ(m_live.Live(), 0);
}

TEST_F(NumStrToNumTest, ReadsNoFurtherThanTheCount) {
    // The count says 2 of the 4 bytes: the number ends there.
    LStrHandle const s = NewLStr("1234");
    (*s)->cnt = 2;
    int32_t value = 0;
    EXPECT_EQ(NumStrToNumWithBase(s, 0, kNumStrDecimal, kNumInt32, &value), 2);
    EXPECT_EQ(value, 12);
    double d = 0;
    // The floating-point reader has to respect the count too. Were it to run on to the end of the
    // text, it would read 234 instead of 2.
    EXPECT_EQ(NumStrToNumWithBase(s, 1, kNumStrFloat, kNumDouble, &d), 2);
    EXPECT_EQ(d, 2.0);
    // Successive numbers, each from where the one before ended.
    LStrHandle const list = NewLStr("10 0x 17 ff");
    int32_t at = 0;
    int32_t got[4] = {};
    int32_t const modes[4] = {kNumStrDecimal, kNumStrDecimal, kNumStrOctal, kNumStrHex};
    // The offset goes 0, 2, 4, then 5 by hand, 8 and 11, as the space before a number is skipped
    // by the call itself. The modes change on the way: 17 is read as octal 15 and ff as hex 255.
    for (int i = 0; i < 4; ++i) {
        at = NumStrToNumWithBase(list, at, modes[i], kNumInt32, &got[i]);
        // Without this step the third read would start at the "x", find no number and leave both
        // the offset and got[2] unchanged.
        if (i == 1)
            at += 1;  // past the "x"
    }
    EXPECT_EQ(at, 11);
    EXPECT_EQ(got[0], 10);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 15);
    EXPECT_EQ(got[3], 255);
    Dispose(s);
    Dispose(list);
    EXPECT_EQ(m_live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
