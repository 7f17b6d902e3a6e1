/*
 * Checks the support layer under the string functions: shared start-up values, numeric type
 * tables, rounding and pinning, case and line-end conversion, backslash codes, character stepping,
 * and arrays of long strings. Many tests walk a table of cases and name the failing input in the
 * message. Start-up fills global handles that teardown must set back to null, and some settings,
 * such as the decimal point and the extended float size, outlive a single call, so tests set or
 * restore them. The array tests use a fixture of their own that owns the handles they make and
 * disposes them at the end.
 */
#include "manager/text/StringSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "manager/StringManagerInit.h"
#include "manager/numeric/FloatingPointSupport.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringLStr.h"
#include "manager/text/SupportRoutines.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

std::string TextOf(ConstPStr p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

// A null handle reads as empty text, so a caller that must tell the two apart has to check the
// handle itself.
std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), size_t(LHStrLen(h))) : "";
}

// The buffer has the full 256 bytes whatever the text length, so functions that edit a Pascal
// string in place have room. The text may have at most 255 bytes.
Bytes P(std::string const& s) {
    Bytes p(256);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class StringSupportTest : public MemoryTest {};

TEST_F(StringSupportTest, StartUpMakesTheSharedValuesAndTeardownFreesThem) {
    ASSERT_EQ(InitStringSupport(), mgNoErr);
    EXPECT_EQ(TextOf(gCrgRtnChar), "\r");
    EXPECT_EQ(TextOf(gLnFeedChar), "\n");
    EXPECT_EQ(TextOf(gEOLChar), "\n");
    EXPECT_EQ(TextOf(gTabChar), "\t");
    ASSERT_NE(gEmptyStrChar, nullptr);
    EXPECT_EQ((*gEmptyStrChar)->cnt, 0);
    ASSERT_NE(gNotATag, nullptr);
    // The name is the very handle of the shared empty string, not a copy with equal content.
    EXPECT_EQ((*gNotATag)->name, gEmptyStrChar);
    EXPECT_EQ((*gNotATag)->flag, 1);
    EXPECT_TRUE(FIsEmptyPath(gEmptyPath));
    // An empty path counts as absolute, while the not-a-path value below fails the plain path
    // check and passes only the wider one.
    EXPECT_TRUE(FIsAbsPath(gEmptyPath));
    ASSERT_NE(gNotAPath, nullptr);
    EXPECT_FALSE(FIsAPath(gNotAPath));
    EXPECT_TRUE(FIsAPathOrNotAPath(gNotAPath));
    EXPECT_NE(gLocale, nullptr);
    EXPECT_EQ(gFixNegZero, 0);  // the C library writes "-0.000000"
    EXPECT_EQ(gDecimalPt, '.');
    double r;
    RandomGen(&r);
    EXPECT_GE(r, 0.0);
    UninitStringSupport();
    EXPECT_EQ(gCrgRtnChar, nullptr);
    EXPECT_EQ(gEmptyStrChar, nullptr);
    EXPECT_EQ(gNotATag, nullptr);
    EXPECT_EQ(gEmptyPath, nullptr);
    EXPECT_EQ(gNotAPath, nullptr);
}

TEST_F(StringSupportTest, StartUpReportsMemoryShortage) {
    // Start-up fails with part of its work possibly done, so teardown has to cope with a mix of
    // made and null handles.
    MemInjectAllocFailures(3);
    EXPECT_EQ(InitStringSupport(), mFullErr);
    MemInjectAllocFailures(0);
    UninitStringSupport();
    EXPECT_EQ(gCrgRtnChar, nullptr);
}

TEST_F(StringSupportTest, DecimalPointFromTheSetting) {
    ASSERT_EQ(InitDecimalPointFrom(0), mgNoErr);
    EXPECT_EQ(gDecimalPt, '.');
    // The C library's own numeric locale must go along with the setting, or its number formatting
    // would use another decimal point than gDecimalPt.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    ASSERT_EQ(InitDecimalPointFrom(1), mgNoErr);
    // Compared with what the C library reports, because the character depends on the machine's
    // locale.
    EXPECT_EQ(gDecimalPt, std::localeconv()->decimal_point[0]);
}

TEST_F(StringSupportTest, NumericTypeTables) {
    // Indexed by type code. Codes 0 and 15 have size 0 and class 64; codes 1 to 4 share class 0, 5
    // to 8 class 1, 9 to 11 class 2 and 12 to 14 class 3.
    int32_t const sizes[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 8, 8, 16, 16, 0};
    int32_t const classes[16] = {64, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 64};
    for (int32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(GetNumSize(code), sizes[code]) << code;
        EXPECT_EQ(GetNumClass(code), classes[code]) << code;
        // The extra bit 0x40 must not change the result: 0x43 gives the same size as 3, which is
        // 4.
        EXPECT_EQ(GetNumSize(code | 0x40), sizes[code]) << code;
    }
    EXPECT_EQ(GetNumClass(9), 2);
    EXPECT_EQ(GetNumSize(13), 16);
    // The call returns the size that was in force before, here 8. The complex type holds two such
    // numbers, so it goes from 16 to 32 bytes.
    EXPECT_EQ(SetExtFloatSize(16), 8);
    EXPECT_EQ(GetNumSize(kNumExtended), 16);
    EXPECT_EQ(GetNumSize(kNumComplexExtended), 32);
    // Puts the size back to 8, since the setting would otherwise carry over into later tests. The
    // return value, 16, confirms what was in force.
    EXPECT_EQ(SetExtFloatSize(8), 16);
    EXPECT_EQ(GetNumSize(kNumComplexExtended), 16);
}

TEST_F(StringSupportTest, NumConstants) {
    // The position is the index passed to GetNumConstant, so the order matters. The NaN entry only
    // holds its place, because a NaN is unequal even to itself.
    double const expected[] = {kNaN, kInf, -kInf, std::numbers::pi, std::numbers::pi / 2, 2 * std::numbers::pi};
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t type : {10, 11}) {
            uint64_t bits = 0;
            ASSERT_EQ(GetNumConstant(&bits, i, type), mgNoErr);
            double d;
            std::memcpy(&d, &bits, 8);
            if (i == 0) {
                EXPECT_TRUE(std::isnan(d));
                // The exact bit pattern is pinned as well, as many different patterns would pass
                // the isnan check.
                EXPECT_EQ(bits, 0x7FFFFFFF00000000ull);
            } else {
                EXPECT_EQ(d, expected[i]) << i;
            }
        }
    uint64_t bits = 0;
    // 6 and -1 lie just outside the valid indexes 0 to 5. Type 9 is refused even with a valid
    // index, as only 10 and 11 are accepted above.
    EXPECT_EQ(GetNumConstant(&bits, 6, 10), mgArgErr);
    EXPECT_EQ(GetNumConstant(&bits, -1, 10), mgArgErr);
    EXPECT_EQ(GetNumConstant(&bits, 0, 9), mgArgErr);
}

TEST_F(StringSupportTest, HexCharAndGetNumAsI32) {
    EXPECT_EQ(HexChar(0), '0');
    EXPECT_EQ(HexChar(10), 'A');
    // Only the low four bits count: 0x1F & 0xF is 15, hence 'F'.
    EXPECT_EQ(HexChar(0x1F), 'F');
    int8_t const i8 = -2;
    uint8_t const u8 = 0xFE;
    int16_t const i16 = -300;
    uint16_t const u16 = 0xFFFE;
    int64_t const i64 = 0x123456789LL;
    double const d = 2.5;
    float const f = -7.6f;
    EXPECT_EQ(GetNumAsI32(kNumInt8, &i8), -2);
    EXPECT_EQ(GetNumAsI32(kNumUInt8, &u8), 254);
    EXPECT_EQ(GetNumAsI32(kNumInt16, &i16), -300);
    EXPECT_EQ(GetNumAsI32(kNumUInt16, &u16), 65534);
    // A 64-bit value is cut to its low 32 bits, not pinned: 0x123456789 loses its leading 1.
    EXPECT_EQ(GetNumAsI32(kNumInt64, &i64), 0x23456789);
    // Fractions are rounded, not cut off: 2.5 goes to the even neighbour 2, and -7.6 below goes to
    // -8.
    EXPECT_EQ(GetNumAsI32(kNumDouble, &d), 2);
    EXPECT_EQ(GetNumAsI32(kNumSingle, &f), -8);
    EXPECT_EQ(GetNumAsI32(kNumDouble, nullptr), 0);
}

TEST_F(StringSupportTest, PinInt64ToType) {
    struct Case {
        int64_t value;
        uint8_t type;
        // These flags tell how the source was typed and can widen the range of a signed target.
        // 200 into kNumInt8 is pinned to 127 only as a signed source; from an unsigned one it
        // stays 200, and only 256 falls back to 127.
        int32_t fromUnsigned, fromSigned;
        int64_t expected;
    } const cases[] = {
        {300, kNumInt8, 0, 1, 127},
        {200, kNumInt8, 1, 0, 200},
        {256, kNumInt8, 1, 0, 127},
        {-300, kNumInt8, 0, 1, -128},
        {40000, kNumInt16, 0, 1, 32767},
        {-40000, kNumInt16, 0, 1, -32768},
        {0x80000000LL, kNumInt32, 0, 1, 2147483647},
        {0x80000000LL, kNumInt32, 1, 0, 0x80000000LL},
        {-1, kNumInt32, 1, 0, 2147483647},
        {-5, kNumUInt8, 0, 1, 0},
        {300, kNumUInt8, 0, 1, 255},
        {300, kNumUInt8, 0, 0, 255},
        {100, kNumUInt8, 0, 0, 100},
        {0x100000005LL, kNumUInt8, 0, 0, 255},
        {70000, kNumUInt16, 0, 1, 65535},
        {0x100000000LL, kNumUInt32, 0, 0, 0xFFFFFFFFLL},
        {-1, kNumUInt32, 0, 1, 0},
        {-1, kNumInt64, 1, 0, -1},
        {12345, kNumDouble, 0, 1, 12345},
    };
    // The row with 0x100000005 shows that the whole 64-bit value is compared: its low 32 bits
    // alone are 5, which would fit, yet the result is 255. The kNumInt64 and kNumDouble rows come
    // back unchanged.
    for (auto const& c : cases)
        EXPECT_EQ(PinInt64ToType(c.value, c.type, c.fromUnsigned, c.fromSigned), c.expected)
            << c.value << " to type " << int(c.type);
}

TEST_F(StringSupportTest, RoundingWithSaturation) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values out of range stop at
    // the nearest limit, negative ones give 0 in the unsigned forms, and NaN gives the upper
    // limit. 2 to the power 63 separates the 64-bit forms: it is one past INT64_MAX but fits
    // unsigned.
    struct Case {
        double x;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
    } const cases[] = {
        {2.5, 2, 2, 2, 2},
        {3.5, 4, 4, 4, 4},
        {-0.5, 0, 0, 0, 0},
        {-2.5, -2, 0, -2, 0},
        {1e20, 2147483647, 4294967295u, INT64_MAX, UINT64_MAX},
        {kNaN, 2147483647, 4294967295u, INT64_MAX, UINT64_MAX},
        {kInf, 2147483647, 4294967295u, INT64_MAX, UINT64_MAX},
        {-kInf, INT32_MIN, 0, INT64_MIN, 0},
        {2147483646.5, 2147483646, 2147483646u, 2147483646, 2147483646},
        {-2147483648.5, INT32_MIN, 0, -2147483648LL, 0},
        {4294967294.5, 2147483647, 4294967294u, 4294967294LL, 4294967294u},
        {3000000000.0, 2147483647, 3000000000u, 3000000000LL, 3000000000u},
        {9223372036854775808.0, 2147483647, 4294967295u, INT64_MAX, 9223372036854775808ull},
        {1e19, 2147483647, 4294967295u, INT64_MAX, 10000000000000000000ull},
        {1e30, 2147483647, 4294967295u, INT64_MAX, UINT64_MAX},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(RndToNearest(c.x), c.i32) << c.x;
        EXPECT_EQ(RndToNearestU32(c.x), c.u32) << c.x;
        EXPECT_EQ(RndToNearestI64(c.x), c.i64) << c.x;
        EXPECT_EQ(RndToNearestU64(c.x), c.u64) << c.x;
    }
}

TEST_F(StringSupportTest, CaseConversions) {
    char text[] = "MiXed 123";
    // The count limits the change to the first five characters. The next call lowers only three,
    // so "ED" stays upper case and shows where it stopped.
    TextToUpper(text, 5);
    EXPECT_STREQ(text, "MIXED 123");
    TextToLower(text, 3);
    EXPECT_STREQ(text, "mixED 123");
    LStrHandle h = nullptr;
    ASSERT_EQ(LStrFromPtr(&h, 4, "AbCd"), mgNoErr);
    RTToUpper(h);
    EXPECT_EQ(TextOf(h), "ABCD");
    RTToLower(h);
    EXPECT_EQ(TextOf(h), "abcd");
    // Null is accepted by both the handle and the pointer form and does nothing.
    RTToUpper(nullptr);
    TextToLower(nullptr, 4);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(StringSupportTest, PStrDupAndDupInto) {
    Bytes const s = P("copy me");
    PStr copy = PStrDup(s.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextOf(copy), "copy me");
    EXPECT_EQ(PStrDup(nullptr), nullptr);
    // The source buffer is a temporary that is gone after this statement, so the text read on the
    // next line must come from a copy.
    ASSERT_EQ(PStrDupInto(P("other").data(), &copy), mgNoErr);
    EXPECT_EQ(TextOf(copy), "other");
    MemInjectAllocFailures(1);
    EXPECT_EQ(PStrDupInto(s.data(), &copy), mFullErr);
    MemInjectAllocFailures(0);
    // After a failed allocation the variable is null and the earlier text "other" is not kept, so
    // callers cannot fall back on it.
    EXPECT_EQ(copy, nullptr);
    // The reported size includes the length byte: 1 + 7 = 8.
    EXPECT_TRUE(m_reports.contains("PStrDup FAILED:copy me, size 8, NULL"));
    // A null source is no error; it leaves the variable null.
    EXPECT_EQ(PStrDupInto(nullptr, &copy), mgNoErr);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(StringSupportTest, PStrReduce) {
    // n characters come off the end, then up to three of the last ones left turn into dots.
    // "abcdefgh" with 2 keeps six characters, "abcdef", and becomes "abc..."; "abcd" with 2 keeps
    // two, which both become dots. An n at or above the length gives an empty string.
    struct Case {
        char const* src;
        int32_t n;
        char const* result;
    } const cases[] = {
        {"abcdefgh", 2, "abc..."}, {"abcdefgh", 5, "..."}, {"abcdefgh", 8, ""},   {"abcdefgh", 99, ""},
        {"abcdefgh", 0, "abcde..."}, {"abcd", 2, ".."},    {"abcd", 3, "."},     {"", 0, ""},
    };
    for (auto const& c : cases) {
        // The fill keeps the result from passing by luck on bytes that were already zero.
        Bytes dst(256, 0xEE);
        PStrReduce(dst.data(), P(c.src).data(), c.n);
        EXPECT_EQ(TextOf(dst.data()), c.result) << c.src << " " << c.n;
    }
    Bytes inPlace = P("abcdefgh");
    // A negative count works like 0 and is reported as well: eight characters stay and the last
    // three become dots. Source and destination are the same buffer here.
    PStrReduce(inPlace.data(), inPlace.data(), -4);
    EXPECT_EQ(TextOf(inPlace.data()), "abcde...");
    EXPECT_TRUE(m_reports.contains("Don't pass negative to PStrReduce"));
}

// Text measures nothing without a display, so only a negative width shortens.
TEST_F(StringSupportTest, FitAndWrapToWidth) {
    Bytes s = P("a long line of words");
    PStrFitToWidth(0, 10, s.data());
    EXPECT_EQ(TextOf(s.data()), "a long line of words");
    PStrFitToWidth(0, -1, s.data());
    EXPECT_EQ(TextOf(s.data()), "a...");
    // At 255 characters the length byte is at its limit, so the dots cannot simply be added; they
    // have to replace text.
    Bytes full = P(std::string(255, 'w'));
    PStrFitToWidth(0, -1, full.data());
    EXPECT_EQ(TextOf(full.data()), "w...");

    Bytes wrap = P("one two  three");
    PStrWrapToWidth(0, 100, wrap.data());
    EXPECT_EQ(TextOf(wrap.data()), "one two  three");
    PStrWrapToWidth(0, -1, wrap.data());
    // Each space turns into a line break, so the double space leaves an empty line. "three" has no
    // space left to break at and is shortened to its first letter and dots.
    EXPECT_EQ(TextOf(wrap.data()), "one\ntwo\n\nt...");
}

TEST_F(StringSupportTest, LineEndConversion) {
    // A carriage return and a line feed next to each other, in either order, count as one line
    // end, while two equal ones count as two. In the first row \r\n, \r and \r give three line
    // feeds. Bytes before the offset stay as they are, and an offset equal to the size is allowed.
    struct Case {
        Bytes text;
        int32_t offset;
        Bytes result;
    } const cases[] = {
        {{'\r', '\n', '\r', '\r'}, 0, {'\n', '\n', '\n'}},
        {{'a', '\n', '\r', 'b', '\n', '\n'}, 0, {'a', '\n', 'b', '\n', '\n'}},
        {{'\r', '\r', 'x', '\r', '\n'}, 2, {'\r', '\r', 'x', '\n'}},
        {{'x'}, 1, {'x'}},
    };
    for (auto const& c : cases) {
        UHandle h = nullptr;
        ASSERT_EQ(DSNewHandleFromPtr(c.text.data(), &h, uint32_t(c.text.size())), mgNoErr);
        ASSERT_EQ(StrHConvertToNativeByWidth(h, c.offset, 0), mgNoErr);
        // The length is taken from the handle, so this also checks that the handle shrank with its
        // text.
        EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), c.result);
        DSDisposeHandle(h);
    }
    // With the last argument 1 the text is read as two-byte characters, high byte first. The pair
    // 0x0D, 0x0A is then one character, 0x0D0A, and no line end, so it must survive. The single 7
    // at the end is half a character and is kept.
    Bytes const wide = {0, '\r', 0, '\n', 0x0D, 0x0A, 0, '\n', 0, '\r', 0, 'z', 7};
    UHandle h = nullptr;
    ASSERT_EQ(DSNewHandleFromPtr(wide.data(), &h, uint32_t(wide.size())), mgNoErr);
    ASSERT_EQ(StrHConvertFromNativeByWidth(h, 0, 1), mgNoErr);
    EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), (Bytes{0, '\n', 0x0D, 0x0A, 0, '\n', 0, 'z', 7}));
    // The offset 99 lies beyond the text and is refused.
    EXPECT_EQ(StrHConvertToNativeByWidth(h, 99, 0), mgArgErr);
    DSDisposeHandle(h);
    EXPECT_EQ(StrHConvertToNativeByWidth(nullptr, 0, 0), mgArgErr);
    // A null handle returns the same error code as a bad offset but also leaves a report at abort
    // level.
    EXPECT_EQ(m_reports.last().level, kDAbort);
    EXPECT_EQ(m_reports.last().text, "NULL handle in StrHConvertToNative");
}

TEST_F(StringSupportTest, PStrHash) {
    EXPECT_EQ(PStrHash(P("").data(), 0), 0u);
    EXPECT_EQ(PStrHash(nullptr, 1), 0u);
    // The ELF hash of "abc" is ((('a' << 4) + 'b') << 4) + 'c'.
    EXPECT_EQ(PStrHash(P("abc").data(), 0), (((0x61u << 4) + 0x62) << 4) + 0x63);
    // The flag 1 folds letters to upper case before hashing, so "abc" with it matches a plain
    // "ABC".
    EXPECT_EQ(PStrHash(P("abc").data(), 1), PStrHash(P("ABC").data(), 0));
    EXPECT_NE(PStrHash(P("abc").data(), 0), PStrHash(P("ABC").data(), 0));
    std::string const longText(200, 'z');
    // Each step shifts by four bits, so 200 characters overflow 32 bits many times. The top four
    // bits must still be clear at the end, because the ELF hash folds them back in.
    EXPECT_EQ(PStrHash(P(longText).data(), 0) & 0xF0000000u, 0u);
}

TEST_F(StringSupportTest, DecodeBackslashCode) {
    // Only upper-case hex digits form a number, at most two of them: "\A1B" uses A1 and leaves B.
    // Lower-case letters are codes or stand for themselves, so "\ff" is a form feed followed by a
    // plain f. A lone backslash at the end is returned as it is.
    struct Case {
        char const* text;
        int32_t value;
        int32_t consumed;
    } const cases[] = {
        {"\\41", 65, 3},  {"\\a", 'a', 2}, {"\\4", 4, 2},  {"\\FFx", 255, 3}, {"\\ff", 12, 2}, {"\\e", 'e', 2},
        {"\\n", 10, 2},
        {"\\s", 32, 2},   {"\\t", 9, 2},   {"\\b", 8, 2},  {"\\f", 12, 2},    {"\\r", 13, 2},   {"\\\\", '\\', 2},
        {"x", 'x', 1},    {"\\", '\\', 1}, {"\\A1B", 0xA1, 3},
    };
    for (auto const& c : cases) {
        // The call moves this pointer past what it used, and the distance from the start gives the
        // consumed count.
        char const* p = c.text;
        char const* end = c.text + std::strlen(c.text);
        EXPECT_EQ(DecodeBackslashCode(&p, end), c.value) << c.text;
        EXPECT_EQ(p - c.text, c.consumed) << c.text;
    }
    char const* empty = "";
    EXPECT_EQ(DecodeBackslashCode(&empty, empty), 0);
    char const high[] = "\xE9";
    char const* p = high;
    // The byte must come back as 233 and not as a negative number where char is signed.
    EXPECT_EQ(DecodeBackslashCode(&p, high + 1), 0xE9);
}

TEST_F(StringSupportTest, EncodeBackslashCode) {
    // Hex codes have two digits even for small values, as in "\07". With one digit, a following
    // character such as 'A' would be taken as part of the number when decoding.
    struct Case {
        int32_t c;
        char const* text;
    } const cases[] = {
        {7, "\\07"}, {' ', "\\s"}, {8, "\\b"}, {9, "\\t"}, {10, "\\n"}, {12, "\\f"}, {13, "\\r"},
        {'\\', "\\\\"}, {'A', "A"}, {'~', "~"}, {127, "\\7F"}, {0xE9, "\\E9"}, {0, "\\00"},
    };
    for (auto const& c : cases) {
        char buffer[8] = {};
        char* out = buffer;
        int32_t const n = EncodeBackslashCode(&out, c.c);
        EXPECT_EQ(std::string(buffer, size_t(n)), c.text) << c.c;
        EXPECT_EQ(out - buffer, n);
        // Without an output pointer the call only returns the length, so a caller can measure
        // first and then write.
        EXPECT_EQ(EncodeBackslashCode(nullptr, c.c), n);
        // Every encoding decodes back.
        char const* in = buffer;
        EXPECT_EQ(DecodeBackslashCode(&in, buffer + n), c.c) << c.c;
    }
    uint16_t wide[4] = {};
    uint16_t* out = wide;
    // The wide form returns bytes, not characters: a backslash and 'n' take two 16-bit units, or 4
    // bytes. Value 7 is written as itself in one unit here, where the narrow form uses a hex code.
    EXPECT_EQ(EncodeBackslashCodeW(&out, '\n'), 4);
    EXPECT_EQ(wide[0], '\\');
    EXPECT_EQ(wide[1], 'n');
    EXPECT_EQ(EncodeBackslashCodeW(&out, 7), 2);
    EXPECT_EQ(wide[2], 7);
    EXPECT_EQ(EncodeBackslashCodeW(nullptr, 0x263A), 2);
    EXPECT_EQ(out, wide + 3);
}

TEST_F(StringSupportTest, ParseDecimalSeparator) {
    // Set here because an empty separator, as in the row ";", yields the current decimal point,
    // which other tests change.
    gDecimalPt = '.';
    // One character, or one backslash code, must be followed by a semicolon. "\2C;" decodes to
    // 0x2C, a comma, and uses four characters; ",," has no semicolon and fails. On failure neither
    // the pointer nor the separator is touched.
    struct Case {
        char const* text;
        int32_t result;
        uint8_t separator;
        int32_t consumed;
    } const cases[] = {
        {",;", 1, ',', 2}, {"x;", 0, 0, 0},   {";", 1, '.', 1}, {"[", 0, 0, 0},    {"%", 0, 0, 0},
        {"", 0, 0, 0},     {",", 0, 0, 0},    {"\\2C;", 1, ',', 4}, {",,", 0, 0, 0},
    };
    for (auto const& c : cases) {
        char const* p = c.text;
        uint8_t separator = 0;
        EXPECT_EQ(ParseDecimalSeparator(&p, c.text + std::strlen(c.text), &separator), c.result) << c.text;
        EXPECT_EQ(separator, c.separator) << c.text;
        EXPECT_EQ(p - c.text, c.consumed) << c.text;
    }
    char const* p = ";";
    // The separator output is optional, so a caller may just skip over the prefix.
    EXPECT_EQ(ParseDecimalSeparator(&p, p + 1, nullptr), 1);
}

TEST_F(StringSupportTest, CharacterStepping) {
    unsigned char const text[] = "abcdef";
    EXPECT_EQ(NextCharOffset(text, 2, 0), 3);
    EXPECT_EQ(TPrevChar(text, 3, 0), 2);
    EXPECT_EQ(TPrevChar(text, 0, 0), 0);
    // An index below zero is treated as 0 and reported, while index 0 itself stays 0 silently.
    EXPECT_EQ(TPrevChar(text, -2, 0), 0);
    EXPECT_TRUE(m_reports.contains("negative index into string in TPrevChar"));
    EXPECT_EQ(TSubstrCharCount(text, 1, 5, 0), 4);
    // A range that runs backwards counts as empty, not as a negative length, and is reported.
    EXPECT_EQ(TSubstrCharCount(text, 5, 1, 0), 0);
    EXPECT_TRUE(m_reports.contains("cannot do a backwards substr-length"));
    EXPECT_EQ(NullPrintf("%d %s", 1, "x"), 0);
}

class LStrArrayTest : public MemoryTest {
protected:
    // Setting the size to 0 disposes the elements together with the array and also accepts a
    // variable that is already null. The handles are released before the base class's own TearDown
    // runs.
    void TearDown() override {
        LStrArraySetSize(&m_array, 0);
        for (UHandle h : m_owned)
            DSDisposeHandle(h);
        if (m_list)
            DSDisposeHandle(reinterpret_cast<UHandle>(m_list));
        MemoryTest::TearDown();
    }

    // Builds the packed form by hand: a four-byte member count, then each member as a length byte
    // and its text. A list of just "a" is 4 + 1 + 1 = 6 bytes. The fixture keeps ownership, so
    // tests must not dispose the result.
    CPStrHandle MakeList(std::vector<std::string> const& members) {
        std::vector<unsigned char> data(4);
        int32_t const n = int32_t(members.size());
        std::memcpy(data.data(), &n, 4);
        for (auto const& m : members) {
            data.push_back(static_cast<unsigned char>(m.size()));
            data.insert(data.end(), m.begin(), m.end());
        }
        UHandle h = nullptr;
        // An EXPECT is used because an ASSERT returns without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(DSNewHandleFromPtr(data.data(), &h, uint32_t(data.size())), mgNoErr);
        m_owned.push_back(h);
        return reinterpret_cast<CPStrHandle>(h);
    }

    // A null array gives an empty result and a null element gives an empty string, so tests that
    // care about null look at the element itself.
    std::vector<std::string> Elements() const {
        std::vector<std::string> out;
        for (int32_t i = 0; m_array && i < (*m_array)->dimSize; ++i)
            out.push_back(TextOf((*m_array)->elt[i]));
        return out;
    }

    std::vector<UHandle> m_owned;
    LStrArrayHandle m_array = nullptr;
    CPStrHandle m_list = nullptr;
};

TEST_F(LStrArrayTest, SetSizeGrowsWithNullsAndShrinksByDisposing) {
    ASSERT_EQ(LStrArraySetSize(&m_array, 3), mgNoErr);
    ASSERT_NE(m_array, nullptr);
    EXPECT_EQ((*m_array)->dimSize, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*m_array)->elt[i], nullptr);
    // Puts text in the last element so that the shrink below has something to dispose and the
    // later growth could bring back a stale pointer if the slot were not cleared.
    ASSERT_EQ(LStrFromPtr(&(*m_array)->elt[2], 2, "zz"), mgNoErr);
    ASSERT_EQ(LStrArraySetSize(&m_array, 2), mgNoErr);
    EXPECT_EQ((*m_array)->dimSize, 2);
    ASSERT_EQ(LStrArraySetSize(&m_array, 4), mgNoErr);
    EXPECT_EQ((*m_array)->elt[2], nullptr);
    // The handle has exactly the size for four elements, with no spare room left from resizing.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(m_array)), int32_t(LStrArraySize(4)));
    ASSERT_EQ(LStrArraySetSize(&m_array, 0), mgNoErr);
    EXPECT_EQ(m_array, nullptr);
    EXPECT_EQ(LStrArraySetSize(nullptr, 1), mgArgErr);
    EXPECT_EQ(LStrArraySetSize(&m_array, -1), mgArgErr);
}

TEST_F(LStrArrayTest, ListToArrayAndBack) {
    CPStrHandle list = MakeList({"alpha", "", "gamma"});
    ASSERT_EQ(CPStrToLStrArray(list, 2, &m_array), mgNoErr);
    EXPECT_EQ(Elements(), (std::vector<std::string>{"alpha", ""}));
    // An empty member becomes a null element, not a handle with a count of zero.
    EXPECT_EQ((*m_array)->elt[1], nullptr);
    ASSERT_EQ(CPStrToLStrArrayAll(list, &m_array), mgNoErr);
    EXPECT_EQ(Elements(), (std::vector<std::string>{"alpha", "", "gamma"}));
    // Asking for more members than the list has is an error, not a shorter result.
    EXPECT_EQ(CPStrToLStrArray(list, 4, &m_array), mgArgErr);
    EXPECT_EQ(CPStrToLStrArray(list, 1, nullptr), bogusError);
    EXPECT_TRUE(m_reports.contains("Null not allowed"));

    ASSERT_EQ(LStrArrayToCPStrAll(&m_array, &m_list), mgNoErr);
    // The null element is written back as an empty member, so the round trip gives an equal list.
    EXPECT_EQ(CPStrCmp(*m_list, *list), 0);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(m_list)), CPStrSize(*m_list));
    ASSERT_EQ(LStrArrayToCPStr(&m_array, 1, &m_list), mgNoErr);
    // Four count bytes plus "alpha" with its length byte: 4 + (1 + 5) = 10.
    EXPECT_EQ(CPStrSize(*m_list), 4 + 6);
    EXPECT_EQ(LStrArrayToCPStr(&m_array, 4, &m_list), mgArgErr);
    ASSERT_EQ(LStrArrayToCPStr(&m_array, 0, &m_list), mgNoErr);
    // A count of zero leaves a null variable, not a list with zero members; a null array, below,
    // does the same.
    EXPECT_EQ(m_list, nullptr);
    ASSERT_EQ(LStrArrayToCPStrAll(nullptr, &m_list), mgNoErr);
    EXPECT_EQ(m_list, nullptr);
}

TEST_F(LStrArrayTest, LongElementsAreCutTo255) {
    ASSERT_EQ(LStrArraySetSize(&m_array, 1), mgNoErr);
    std::string const text(400, 'L');
    ASSERT_EQ(LStrFromPtr(&(*m_array)->elt[0], int32_t(text.size()), text.data()), mgNoErr);
    ASSERT_EQ(LStrArrayToCPStrAll(&m_array, &m_list), mgNoErr);
    // The 400 characters are cut to what a length byte can state: 4 count bytes, 1 length byte and
    // 255 characters make 260.
    EXPECT_EQ(CPStrSize(*m_list), 4 + 256);
    EXPECT_EQ(TextOf(CPStrIndex(m_list, 0)), std::string(255, 'L'));
}

TEST_F(LStrArrayTest, FailedCopyLeavesTheOldArray) {
    CPStrHandle list = MakeList({"a", "b", "c"});
    ASSERT_EQ(LStrArraySetSize(&m_array, 1), mgNoErr);
    LStrArrayHandle const before = m_array;
    // The failure strikes while the three elements are being copied into a new array. The caller's
    // variable may change only on success, so the same handle with its single element must still
    // be there.
    MemInjectAllocFailures(2);
    EXPECT_EQ(CPStrToLStrArrayAll(list, &m_array), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(m_array, before);
    EXPECT_EQ((*m_array)->dimSize, 1);
}

}  // namespace ZB_FILE_LOCAL
