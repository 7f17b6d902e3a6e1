/*
 * Holds the short road for a format with one simple conversion against the general walk through
 * the format, which serves as the reference. The same value is bound as a list of one and
 * formatted by DoStrPrintfNode and by FormatToStream, and both texts must agree. A direct call of
 * FastFormatOne also tells whether the short road takes the value, so a test pins the road as well
 * as the text. The decimal separator and the negative zero setting are globals, which the fixture
 * saves and puts back.
 */
#include "diagram/format/FormatFastPath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/FormatTestValues.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"

namespace ZB_FILE_LOCAL {

// The node's text against the walk's for the same one-value list.
class FormatFastPathTest : public FormatNodeTest {
protected:
    void TearDown() override {
        gDecimalPt = m_savedPoint;
        gFixNegZero = m_savedNegZero;
        FormatNodeTest::TearDown();
    }

    // Add appends to the pairs, so without this a second value would make the list longer, and the
    // map would still describe the old one.
    void Reset() {
        m_pairs.clear();
        m_map.reset();
    }

    // The walk's text of one value of built-in entry under format.
    std::string Walked(std::string const& format, int32_t entry, void* data) {
        Reset();
        Add(entry, data);
        // Filled as a list of one, as the node gets it, and not through td and data.
        FormatInput in;
        in.pairs = FormatPairs(List());
        in.count = 1;
        in.map = Map();
        // Large enough for the longest text here: 400 letters and 1e300 with 63 decimals take 765
        // bytes.
        std::vector<unsigned char> buffer(4096);
        StringByteStream stream(buffer.data(), static_cast<int32_t>(buffer.size()));
        MgErr status = mgNoErr;
        int32_t const n = FormatToStream(in, reinterpret_cast<unsigned char const*>(format.data()),
                                         static_cast<int32_t>(format.size()), stream, &status, 0);
        EXPECT_EQ(status, mgNoErr) << format;
        // On failure n is negative. Cutting it at 0 gives an empty text, where the cast to size_t
        // would ask for a huge one.
        return std::string(reinterpret_cast<char const*>(buffer.data()), static_cast<size_t>(std::max(n, 0)));
    }

    // The node's text of the same value, after initial when there is one.
    std::string Node(std::string const& format, int32_t entry, void* data, LStrHandle initial = nullptr) {
        // Binds the value afresh, so Node and Walked can be called in any order.
        Reset();
        Add(entry, data);
        LStrHandle out = nullptr;
        EXPECT_EQ(DoStrPrintfNode(0, Str(format), initial, &out, 1, List(), Map()), mgNoErr) << format;
        m_handles.push_back(out);
        return Text(out);
    }

    // Whether the fast road takes the value under format.
    static bool Fast(std::string const& format, int32_t entry, void const* data) {
        // A text longer than these 512 bytes makes the call return a negative number, so it counts
        // as not taken. The tests around 511 and 513 letters rely on this size.
        unsigned char buffer[512];
        return FastFormatOne(reinterpret_cast<unsigned char const*>(format.data()), static_cast<int32_t>(format.size()),
                             GetBuiltInTD(entry), data, gDecimalPt, buffer, sizeof buffer) >= 0;
    }

    // The texts must agree whichever road is expected; a value refused by the short road still has
    // to come out right from the node.
    void ExpectSame(std::string const& format, int32_t entry, void* data, bool fast) {
        EXPECT_EQ(Fast(format, entry, data), fast) << format << " of entry " << entry;
        EXPECT_EQ(Node(format, entry, data), Walked(format, entry, data)) << format << " of entry " << entry;
    }

    // Read when the fixture is constructed, before a test body can change the settings.
    uint8_t m_savedPoint = gDecimalPt;
    int32_t m_savedNegZero = gFixNegZero;
};

// The other tests pass these type codes as entry numbers to Add and GetBuiltInTD, which holds only
// while the two numberings agree.
TEST_F(FormatFastPathTest, BuiltInNumericEntriesAreTheirTypeCodes) {
    for (int32_t code = kNumInt8; code <= kNumExtended; ++code)
        EXPECT_EQ(GetBuiltInTD(code).GetTypeCode(), code);
}

TEST_F(FormatFastPathTest, DecimalOfEveryIntegerTypeIsTheWalks) {
    struct {
        int32_t code;
        // Held as signed 64-bit numbers, of which only the bits count for unsigned types: under
        // kNumUInt64, -1 stands for 18446744073709551615 and INT64_MIN for 9223372036854775808.
        std::vector<int64_t> values;
    } const types[] = {
        {kNumInt8, {0, 1, -1, INT8_MIN, INT8_MAX}},
        {kNumInt16, {0, -42, INT16_MIN, INT16_MAX}},
        {kNumInt32, {0, -1234567, INT32_MIN, INT32_MAX}},
        {kNumInt64, {0, -1, INT64_MIN, INT64_MAX, 1234567890123}},
        {kNumUInt8, {0, 7, UINT8_MAX}},
        {kNumUInt16, {0, UINT16_MAX}},
        {kNumUInt32, {0, UINT32_MAX, 4000000000}},
        {kNumUInt64, {0, -1, INT64_MIN, 1}},
    };
    for (auto const& t : types) {
        for (int64_t v : t.values) {
            unsigned char bytes[8] = {};
            // The value in the type's own width, whatever the byte order.
            uint64_t const bits = static_cast<uint64_t>(v);
            // The value is narrowed before it is copied. The first bytes of the 64-bit number
            // would be its high ones on a big-endian machine.
            switch (GetNumSize(t.code)) {
            case 1: bytes[0] = static_cast<uint8_t>(bits); break;
            case 2: { uint16_t const x = static_cast<uint16_t>(bits); std::memcpy(bytes, &x, 2); break; }
            case 4: { uint32_t const x = static_cast<uint32_t>(bits); std::memcpy(bytes, &x, 4); break; }
            default: std::memcpy(bytes, &bits, 8); break;
            }
            ExpectSame("%d", t.code, bytes, true);
        }
    }
}

TEST_F(FormatFastPathTest, FixedOfRealsIsTheWalksUnderEveryPrecision) {
    // Chosen for rounding and length. 0.5 and -2.5 are exact ties at no decimals, 2.675 and 1.0005
    // lie just beside a tie in binary, and 9.5 carries into a new digit. -0.00049999 rounds to
    // zero at three decimals but has a sign, and DBL_MAX has 309 digits before the point.
    double const doubles[] = {0.0,    -0.0,    3.14159265,    -2.5,        0.5,           1.0005, 0.0005,
                              2.675,  1e300,   -1e-300,       5e-324,      DBL_MAX,       -DBL_MAX,
                              123456789.987654321, 1e22,      9.5,         -0.00049999};
    // 1e-40f is subnormal, and 16777217 is one more than a float can hold exactly, so the stored
    // value is 16777216.
    float const floats[] = {0.0f, -0.0f, 3.14159265f, FLT_MAX, 1e-40f, -7.25f, 16777217.0f};
    // The precision may be missing after the point, have leading zeros, or exceed a 32-bit
    // integer. The last one is expected to be taken as well, so it must be limited to what fits
    // the 512 bytes of Fast.
    char const* const formats[] = {"%f", "%.0f", "%.f", "%.1f", "%.3f", "%.17f", "%.20f", "%.63f", "%.64f",
                                   "%.0063f", "%.99999999999f"};
    for (char const* f : formats) {
        for (double d : doubles) {
            double v = d;
            ExpectSame(f, kNumDouble, &v, true);
            // The extended entry gets the address of the same double, so it has to be read in that
            // width.
            ExpectSame(f, kNumExtended, &v, true);
        }
        for (float x : floats) {
            float v = x;
            ExpectSame(f, kNumSingle, &v, true);
        }
    }
}

TEST_F(FormatFastPathTest, SeparatorAndNegativeZeroSettingsAreKept) {
    // Each separator is tried with both zero settings. -0.0 is the value whose sign depends on the
    // setting, and 0.0 is its counterpart without one.
    for (uint8_t point : {'.', ',', '\''}) {
        for (int32_t fix : {0, 1}) {
            gDecimalPt = point;
            gFixNegZero = fix;
            for (double d : {-0.0, 0.0, 1.25, -1234.5}) {
                double v = d;
                ExpectSame("%.2f", kNumDouble, &v, true);
                ExpectSame("%f", kNumDouble, &v, true);
            }
        }
    }
}

TEST_F(FormatFastPathTest, OtherFormatsAndValuesTakeTheWalk) {
    // These have no digits to write, so the short road has to leave them to the walk even under a
    // format it knows.
    double const specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    for (double d : specials) {
        double v = d;
        ExpectSame("%.3f", kNumDouble, &v, false);
        ExpectSame("%f", kNumExtended, &v, false);
    }
    int32_t i = -42;
    double x = 2.5;
    LStrHandle s = Str("text");
    // Each row leaves the simple form in some way: a flag or width, an escape or "%%", a second
    // conversion, a position, a separator directive, a letter that is not the type's plain one, or
    // a conversion that is not finished.
    struct {
        char const* format;
        int32_t entry;
        void* data;
    } const cases[] = {
        {"%5d", kNumInt32, &i},    {"%-d", kNumInt32, &i},     {"%+d", kNumInt32, &i},      {"%05d", kNumInt32, &i},
        {"x\\n%d", kNumInt32, &i}, {"%d\\t", kNumInt32, &i},   {"%d%%", kNumInt32, &i},     {"%d", kNumDouble, &x},
        {"%f", kNumInt32, &i},     {"%.3F", kNumDouble, &x},   {"%.3e", kNumDouble, &x},    {"%.3g", kNumDouble, &x},
        {"%._3f", kNumDouble, &x}, {"%#.3f", kNumDouble, &x},  {"%.-3f", kNumDouble, &x},   {"%.3s", kTDString, &s},
        {"%5s", kTDString, &s},    {"%s%s", kTDString, &s},    {"%1$d", kNumInt32, &i},     {"%.3d", kNumInt32, &i},
        {"%,;%f", kNumDouble, &x}, {"%.;%f", kNumDouble, &x},  {"%", kNumInt32, &i},        {"a%", kNumInt32, &i},
        {"%.", kNumDouble, &x},    {"%.3", kNumDouble, &x},
    };
    for (auto const& c : cases) {
        EXPECT_FALSE(Fast(c.format, c.entry, c.data)) << c.format;
        Reset();
        Add(c.entry, c.data);
        LStrHandle fast = nullptr;
        MgErr const err = DoStrPrintfNode(0, Str(c.format), nullptr, &fast, 1, List(), Map());
        m_handles.push_back(fast);
        // Some rows are errors for the node too, such as "%s%s" with one string. Walked expects
        // success, so only good results are compared.
        if (err == mgNoErr) {
            EXPECT_EQ(Text(fast), Walked(c.format, c.entry, c.data)) << c.format;
        }
    }
}

TEST_F(FormatFastPathTest, PlainTextAroundTheConversionIsTheWalks) {
    int32_t i = -42;
    double x = 2.5;
    LStrHandle s = Str("text");
    double big = 1e300;
    // Sets the total length around the 512 bytes. With 2.5 the text is 400 + 65 = 465 bytes and is
    // taken; 1e300 needs 365 for the number alone, 765 in all, and is refused.
    std::string const wide(400, 'w');
    // Letters after a complete conversion are plain text: "%.fs" is "%.f" and an "s", and "%sd" is
    // "%s" and a "d".
    struct {
        std::string format;
        int32_t entry;
        void* data;
        bool fast;
    } const cases[] = {
        {"x%d", kNumInt32, &i, true},           {"%dx", kNumInt32, &i, true},
        {"Value: %d units", kNumInt32, &i, true}, {"[%.3f]", kNumDouble, &x, true},
        {"%.fs", kNumDouble, &x, true},         {"<%s>", kTDString, &s, true},
        {"%sd", kTDString, &s, true},           {"a;b.%f", kNumDouble, &x, true},
        {wide + "%.63f", kNumDouble, &x, true}, {wide + "%.63f", kNumDouble, &big, false},
        {"%.63f" + wide, kNumDouble, &big, false}, {std::string(600, 'p') + "%d", kNumInt32, &i, false},
    };
    for (auto const& c : cases)
        ExpectSame(c.format, c.entry, c.data, c.fast);
}

TEST_F(FormatFastPathTest, StringsComeAfterTheInitialTextEvenWhenBothAreTheResult) {
    for (std::string const& text :
         std::vector<std::string>{"", "the quick brown fox", std::string(511, 'a'), std::string(513, 'b')}) {
        LStrHandle s = Str(text);
        // Strings of up to 512 bytes fit the buffer of Fast. The one of 513 is refused there, and
        // the node still has to give the same text.
        ExpectSame("%s", kTDString, &s, text.size() <= 512);
        EXPECT_EQ(Node("%s", kTDString, &s, Str("ab")), "ab" + text);
    }
    // One handle is initial text, value and result at once. Both copies have to be taken from the
    // old text, or the second would repeat what was just written.
    LStrHandle out = Str("xyz");
    Reset();
    Add(kTDString, &out);
    EXPECT_EQ(DoStrPrintfNode(0, Str("%s"), out, &out, 1, List(), Map()), mgNoErr);
    EXPECT_EQ(Text(out), "xyzxyz");
    // A null string handle counts as an empty string, and the short road takes it.
    LStrHandle none = nullptr;
    ExpectSame("%s", kTDString, &none, true);
}

// Unlike the tests above, this one compares in single-value mode, where conversions after the
// first are copied as text.
TEST_F(FormatFastPathTest, FormatAppendIsTheWalkOfOneValue) {
    int32_t i = -42;
    int64_t wide = INT64_MIN;
    double x = -2.675;
    float f = 0.1f;
    uint8_t flag = 1;
    LStrHandle s = Str("text");
    struct {
        int32_t entry;
        void* data;
    } const values[] = {{kNumInt32, &i}, {kNumInt64, &wide}, {kNumDouble, &x},   {kNumSingle, &f},
                        {kTDBoolean, &flag}, {kTDString, &s}, {kNumExtended, &x}};
    char const* const formats[] = {"%d", "%s", "%f", "%.2f", "%.0f", "x%dy", "[%s]", "%.3f units", "%g"};
    for (auto const& v : values) {
        for (char const* format : formats) {
            FormatInput in;
            in.td = &GetBuiltInTD(v.entry);
            in.data = v.data;
            unsigned char buffer[512];
            StringByteStream stream(buffer, sizeof buffer);
            // The walk's status is the result expected of FormatAppend, so a format that does not
            // suit a type must fail with the same code on both sides.
            MgErr status = mgNoErr;
            int32_t const n = FormatToStream(in, reinterpret_cast<unsigned char const*>(format),
                                             static_cast<int32_t>(std::strlen(format)), stream, &status, 0);
            LStrHandle out = nullptr;
            EXPECT_EQ(FormatAppend(2, reinterpret_cast<unsigned char const*>("ab"), GetBuiltInTD(v.entry), v.data,
                                   static_cast<int32_t>(std::strlen(format)),
                                   reinterpret_cast<unsigned char const*>(format), &out),
                      status)
                << format << " of entry " << v.entry;
            m_handles.push_back(out);
            // A negative count means that the walk failed, and then there is no text to compare.
            if (n >= 0) {
                EXPECT_EQ(Text(out), "ab" + std::string(reinterpret_cast<char const*>(buffer), static_cast<size_t>(n)))
                    << format << " of entry " << v.entry;
            }
        }
    }
}

TEST_F(FormatFastPathTest, ValuesMayBeTheResultAboveTheLocalBuffer) {
    // From a few bytes to thousands, so that the texts fall on both sides of the node's local
    // buffer.
    for (size_t size : {3, 600, 5000}) {
        std::string const text(size, 'v');
        for (char const* format : {"%s", "%s|%s", "%-5s"}) {
            LStrHandle out = Str(text);
            Reset();
            Add(kTDString, &out);
            // Bound twice for the format with two conversions; the other formats pass a count of 1
            // and leave the second binding unused.
            Add(kTDString, &out);
            // The "|" at index 2 marks out "%s|%s", the only format here with two conversions.
            int32_t const count = format[2] == '|' ? 2 : 1;
            // A block after it, so that the result moves as it grows.
            LStrHandle const initial = Str("ab");
            Str("after");
            EXPECT_EQ(DoStrPrintfNode(0, Str(format), initial, &out, count, List(), Map()), mgNoErr) << format;
            // Only "%-5s" with three letters needs padding, two blanks on the right; longer texts
            // are past the width already.
            std::string const padding(format[1] == '-' && size < 5 ? 5 - size : 0, ' ');
            EXPECT_EQ(Text(out), "ab" + text + padding + (count == 2 ? "|" + text : "")) << format << " of " << size;
        }
    }
}

TEST_F(FormatFastPathTest, RandomRealsAndIntegersAreTheWalks) {
    // The seed is fixed, so a failure comes back with the same values on the next run.
    std::mt19937_64 rng(107);
    for (int32_t k = 0; k < 2000; ++k) {
        uint64_t bits = rng();
        // Any bit pattern can turn up, NaN and infinities included. The short road is therefore
        // expected only for finite values.
        double v = std::bit_cast<double>(bits);
        // Precisions run from 0 to 69 and so pass the 63 and 64 of the fixed table.
        std::string const f = "%." + std::to_string(rng() % 70) + "f";
        ExpectSame(f, kNumDouble, &v, std::isfinite(v));
        // The same random bits serve again as a 64-bit integer, and their upper half as a 32-bit
        // one.
        int64_t n = static_cast<int64_t>(bits);
        ExpectSame("%d", kNumInt64, &n, true);
        int32_t m = static_cast<int32_t>(bits >> 32);
        ExpectSame("%d", kNumInt32, &m, true);
    }
}

}  // namespace ZB_FILE_LOCAL
