/*
 * Exercises the formatting engine through SPrintfv, from single conversions up to random
 * comparisons. Two variadic helpers feed it: Fmt measures first, then writes and returns the text,
 * while Into makes one call with a buffer and size chosen by the test. Reports the engine sends to
 * the debug stream go to Capture, which stores them in the running fixture's list, so a test can
 * check both the output and the complaints. The closing tests compare two ways of passing the same
 * value, and measuring against writing, with fixed seeds so that a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "manager/format/PrintfEngine.h"
#include "manager/numeric/Geometry.h"
#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"

namespace ZB_FILE_LOCAL {

struct Report {
    int level;
    std::string text;
};

// Points at the running test's list, because the handler is a plain function and cannot carry a
// fixture pointer. It is null between tests.
std::vector<Report>* s_reports = nullptr;

// Drops the report when no test is running, and stores a null text as an empty string, since
// std::string cannot be built from null.
void Capture(char const*, int, char const*, _DebugOutputLevel level, char const* text) {
    if (s_reports)
        s_reports->push_back({int(level), text ? text : ""});
}

// Captures reports (level-4 ones return instead of ending the process).
class PrintfTest : public ::testing::Test {
protected:
    // The list is published before the handler is installed, so a report arriving at once already
    // has a place to go.
    void SetUp() override {
        m_previous = GetDebugStreamHandler();
        s_reports = &m_reports;
        SetDebugStreamHandler(Capture);
    }
    // Undoes SetUp in reverse: the old handler returns first, then the pointer to the list, which
    // dies with the fixture, is cleared.
    void TearDown() override {
        SetDebugStreamHandler(m_previous);
        s_reports = nullptr;
    }
    // Looks for an exact match of level and text at any position, so the order and number of
    // reports are not checked here.
    bool Reported(int level, char const* text) const {
        for (auto const& r : m_reports)
            if (r.level == level && r.text == text)
                return true;
        return false;
    }
    std::vector<Report> m_reports;
    DebugStreamHandler m_previous = nullptr;
};

// Formats into a large buffer and checks that measuring gives the same count.
std::string Fmt(char const* format, ...) {
    unsigned char buffer[1024];
    va_list args;
    va_start(args, format);
    // A va_list cannot be reused after a call has consumed it, so measuring gets its own copy and
    // writing gets the original.
    va_list again;
    va_copy(again, args);
    auto const* f = reinterpret_cast<unsigned char const*>(format);
    int32_t const length = int32_t(std::strlen(format));
    // A null buffer with size 0 asks for the length alone.
    int32_t const measured = SPrintfv(nullptr, 0, f, length, again);
    va_end(again);
    int32_t const n = SPrintfv(buffer, sizeof buffer, f, length, args);
    va_end(args);
    EXPECT_EQ(measured, n) << format;
    // The engine's output is taken by count and not by NUL, so embedded zero bytes survive; a
    // negative count becomes an empty string.
    return std::string(reinterpret_cast<char*>(buffer), size_t(n > 0 ? n : 0));
}

// Makes a single call and passes the size on unchanged, so a test can use a null, short or
// zero-sized buffer without Fmt's measuring pass.
int32_t Into(unsigned char* buffer, int32_t size, char const* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t const n = SPrintfv(buffer, size, reinterpret_cast<unsigned char const*>(format),
                               int32_t(std::strlen(format)), args);
    va_end(args);
    return n;
}

TEST_F(PrintfTest, MeasuringAndBoundedBuffer) {
    EXPECT_EQ(Into(nullptr, 0, "abc%d", 12345), 8);
    unsigned char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Into(buffer, 4, "abc%d", 12345), 4);
    // Four bytes are written and no NUL follows: the fifth still holds the 'x' from memset.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "abc1x");
    // Size 0 with a real buffer returns 0 and writes nothing; it does not measure as a null buffer
    // does.
    EXPECT_EQ(Into(buffer, 0, "abc"), 0);
    EXPECT_EQ(buffer[0], 'a');
}

TEST_F(PrintfTest, FormatIsReadForItsLengthOnly) {
    unsigned char out[8];
    // The array has no terminator and has a NUL inside. Length 3 must copy that NUL and 'b';
    // length 4 also reaches the lone '%', which is printed as it stands.
    char const format[] = {'a', '\0', 'b', '%'};
    auto const* f = reinterpret_cast<unsigned char const*>(format);
    va_list none;
    auto call = [&](int32_t length, ...) {
        va_start(none, length);
        int32_t const n = SPrintfv(out, sizeof out, f, length, none);
        va_end(none);
        return n;
    };
    EXPECT_EQ(call(3), 3);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 'b');
    EXPECT_EQ(call(4), 4);
    EXPECT_EQ(out[3], '%');
}

TEST_F(PrintfTest, TextAndCharacterConversions) {
    EXPECT_EQ(Fmt("%%"), "%");
    EXPECT_EQ(Fmt("ab%"), "ab%");
    // The doubled backslash leaves an escape for the engine itself to turn into a tab. In the next
    // line "\41" is read as hexadecimal 41, the letter A.
    EXPECT_EQ(Fmt("a\\tb"), "a\tb");
    EXPECT_EQ(Fmt("\\41"), "A");
    EXPECT_EQ(Fmt("%5s", "ab"), "   ab");
    EXPECT_EQ(Fmt("%-5s|", "ab"), "ab   |");
    EXPECT_EQ(Fmt("%.0s", "ab"), "");
    EXPECT_EQ(Fmt("%.2s", "abcdef"), "ab");
    // The padding counts against the precision: "abc" in a width of 5 would be two spaces and
    // three letters, and the first three characters of that are kept.
    EXPECT_EQ(Fmt("%5.3s", "abcdef"), "  a");
    // The zero flag pads strings too, but has no effect once the text is left-aligned, as the next
    // line shows.
    EXPECT_EQ(Fmt("%05s", "ab"), "000ab");
    EXPECT_EQ(Fmt("%-05s|", "ab"), "ab   |");
    EXPECT_EQ(Fmt("%c", 65), "A");
    // For "%c" the number is a count of bytes taken from the integer, not a padding width. Leading
    // zero bytes are left out, so 65 gives one letter, while 0x54455854 with 4 gives the bytes 54
    // 45 58 54, "TEXT".
    EXPECT_EQ(Fmt("%3c", 65), "A");
    EXPECT_EQ(Fmt("%-3c|", 65), "A|");
    EXPECT_EQ(Fmt("%4c", 0x54455854), "TEXT");
    EXPECT_EQ(Fmt("%2c", 0x4142), "AB");
    // A null string or string handle prints nothing, while a null path prints the word NULL.
    EXPECT_EQ(Fmt("%s|", static_cast<char const*>(nullptr)), "|");
    EXPECT_EQ(Fmt("%H|", static_cast<LStr**>(nullptr)), "|");
    EXPECT_EQ(Fmt("%z", static_cast<void*>(nullptr)), "NULL");
    EXPECT_EQ(Fmt("a-%"), "a-%");
    // When the format ends after a flag, the flag is printed without its percent sign; a bare '%'
    // at the end, as above, is printed itself.
    EXPECT_EQ(Fmt("%-"), "-");
}

TEST_F(PrintfTest, EngineStringTypes) {
    unsigned char pstr[] = {3, 'x', 'y', 'z'};
    EXPECT_EQ(Fmt("%p", pstr), "xyz");
    // A long string given by pointer, its count big-endian at an odd address.
    unsigned char raw[] = {0, 0, 0, 0, 2, 'o', 'k'};
    EXPECT_EQ(Fmt("%P", raw + 1), "ok");
    // Has the count and characters of a long string with room for four letters. "%H" takes a
    // pointer to a pointer, hence &ptr below.
    struct {
        int32_t cnt;
        unsigned char str[4];
    } block = {4, {'l', 'o', 'n', 'g'}};
    LStr* ptr = reinterpret_cast<LStr*>(&block);
    EXPECT_EQ(Fmt("[%6H]", &ptr), "[  long]");
    unsigned char text[] = "substring";
    ZBSubString sub(reinterpret_cast<char const*>(text));
    EXPECT_EQ(Fmt("%h", &sub), "substring");
}

TEST_F(PrintfTest, PointsAndRectangles) {
    Point p{10, 20};
    Rect r{1, 2, 3, 4};
    Point neg{-32768, 32767};
    // The second member is printed first, so {10, 20} comes out as (20,10). Rectangles below keep
    // their member order.
    EXPECT_EQ(Fmt("%q", &p), "(20,10)");
    EXPECT_EQ(Fmt("%Q", &p), "hv(20,10)");
    EXPECT_EQ(Fmt("%r", &r), "(1, 2, 3, 4)");
    EXPECT_EQ(Fmt("%R", &r), "tlbr(1, 2, 3, 4)");
    // Width and precision do not alter a point, and both 16-bit extremes keep their sign.
    EXPECT_EQ(Fmt("%10.2q", &neg), "(32767,-32768)");
}

TEST_F(PrintfTest, Integers) {
    // Zero padding goes between sign and digits, so -42 in "%05d" becomes "-0042". Hexadecimal
    // digits are upper case, and a precision, as in "%.3d", adds no zeros to an integer.
    struct Case {
        char const* format;
        int32_t value;
        char const* text;
    } const cases[] = {
        {"%d", -42, "-42"},          {"%05d", -42, "-0042"},     {"%5d", -42, "  -42"},
        {"%-5d|", -42, "-42  |"},    {"%i", 7, "7"},             {"%u", -1, "4294967295"},
        {"%x", 255, "FF"},           {"%x", -1, "FFFFFFFF"},     {"%o", 8, "10"},
        {"%b", 5, "101"},            {"%ld", 12, "12"},          {"%.3d", 5, "5"},
        {"%d", INT32_MIN, "-2147483648"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Fmt(c.format, c.value), c.text) << c.format;
    // 2 to the power 40 does not fit in 32 bits, so this fails if "ll" reads a narrower argument.
    EXPECT_EQ(Fmt("%lld", int64_t(1) << 40), "1099511627776");
    EXPECT_EQ(Fmt("%llx", int64_t(-1)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Fmt("%llu", int64_t(-1)), "18446744073709551615");
}

TEST_F(PrintfTest, BracedTypes) {
    // A type in braces says what the argument points to, so the values below are passed by address
    // and not promoted as plain variadic arguments would be.
    uint8_t byte = 200;
    int16_t word = -5;
    uint64_t big = 18446744073709551615ull;
    float single = 2.5f;
    double value = -1;
    EXPECT_EQ(Fmt("%{uB}d", &byte), "200");
    // The same byte read as signed: 200 - 256 = -56.
    EXPECT_EQ(Fmt("%{iB}d", &byte), "-56");
    // The digits follow the width of the type: -5 in 16 bits is 65536 - 5 = 65531, or FFFB, not
    // eight digits.
    EXPECT_EQ(Fmt("%{iW}x", &word), "FFFB");
    EXPECT_EQ(Fmt("%{uQ}d", &big), "18446744073709551615");
    EXPECT_EQ(Fmt("%.1{fS}f", &single), "2.5");
    // The double is converted to the integer -1 before printing; its own bit pattern is not shown.
    EXPECT_EQ(Fmt("%{fD}x", &value), "FFFFFFFFFFFFFFFF");
    // With "{*}" the type code is an argument of its own and comes before the pointer. Here 5
    // reads an unsigned byte, and 10 below reads a double.
    EXPECT_EQ(Fmt("%{*}d", 5, &byte), "200");
    EXPECT_EQ(Fmt("%.2{*}f", 10, &value), "-1.00");
    double complexValue[2] = {1.5, -2.5};
    // One conversion consumes both halves of the complex value, applies the precision to each and
    // adds " i".
    EXPECT_EQ(Fmt("%.2{cD}f", complexValue), "1.50 -2.50 i");
}

TEST_F(PrintfTest, Floating) {
    // The rows show where "%f" turns to scientific form: 123.456 with "%3.2f" stays "123.46",
    // though longer than the width, but a width of 2 cannot hold the three integer digits and
    // gives "1.23E+2". A tie goes to the even digit, so 2.5 with "%.0f" is "2". A requested
    // precision of 100 is cut to far fewer digits.
    struct Case {
        char const* format;
        double value;
        char const* text;
    } const cases[] = {
        {"%.2f", 3.14159, "3.14"},       {"%f", 1e20, "1.000000E+20"},  {"%e", 12345.678, "1.234568E+4"},
        {"%E", 12345.678, "1.234568E+4"}, {"%g", 12345.678, "1.234568E+4"}, {"%f", 1e-5, "0.000010"},
        {"%8f", 123456789.0, " 1.23E+8"}, {"%3.2f", 123.456, "123.46"},   {"%2.2f", 123.456, "1.23E+2"},
        {"%10e", 1.5, " 1.5000E+0"},      {"%.0f", 2.5, "2"},              {"%08.2f", -1.5, "-0001.50"},
        {"%-8.2f|", 1.5, "1.50    |"},    {"%.1e", 1e-7, "1.0E-7"},       {"%.100f", 1.0, "1.000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Fmt(c.format, c.value), c.text) << c.format;
    EXPECT_EQ(Fmt("%f", std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(Fmt("%f", std::numeric_limits<double>::infinity()), "Inf");
    EXPECT_EQ(Fmt("%f", -std::numeric_limits<double>::infinity()), "-Inf");
}

TEST_F(PrintfTest, DecimalSeparatorDirective) {
    // The expected texts below assume a point as the default separator, so the test stops here if
    // it differs.
    ASSERT_EQ(gDecimalPt, '.');
    EXPECT_EQ(Fmt("%,;%.1f", 2.5), "2,5");
    // "%,;" switches the separator to a comma and "%;" switches it back, within one call. The text
    // is "1,50" directly followed by "1.50".
    EXPECT_EQ(Fmt("%,;%.2f%;%.2f", 1.5, 1.5), "1,501.50");
    EXPECT_EQ(Fmt("%\\2C;%.1f", 2.5), "2,5");  // the separator given as an escape
}

TEST_F(PrintfTest, Positional) {
    EXPECT_EQ(Fmt("%2$s %1$s", "a", "b"), "b a");
    EXPECT_EQ(Fmt("%1$d %1$d", 7), "7 7");
    // Flags, width and precision follow the "n$" part. 2.25 with one decimal is a tie and gives
    // 2.2, and the null point prints nothing between the last bars.
    EXPECT_EQ(Fmt("%1$-4d|%2$5.1f|%3$q", 7, 2.25, nullptr), "7   |  2.2|");
    Point p{1, 2};
    // The format uses the parameters in the order 3, 2, 1, but a variadic list can be read just
    // from front to back, so their types must be known before the first value is printed.
    EXPECT_EQ(Fmt("%3$q %2$c %1$4c", 0x41424344, 'x', &p), "(2,1) x ABCD");
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(PrintfTest, PositionalErrors) {
    unsigned char out[64];
    // Once the formats are mixed, the positional value is not printed: the 1 counted here is the
    // space, not the digit 7.
    EXPECT_EQ(Into(out, sizeof out, "%1$d %d", 7, 8), 1);
    EXPECT_TRUE(Reported(0, "Can't mix ANSI and %n$ specifiers"));
    EXPECT_TRUE(Reported(4, "Unknown Conversion"));
    m_reports.clear();
    // Parameter 1 is never given a type, so its size is unknown and the list cannot be stepped to
    // parameter 2.
    EXPECT_EQ(Into(out, sizeof out, "%2$d", 7), 0);
    EXPECT_TRUE(Reported(0, "Not all parameters between 1 and 1 specified"));
    m_reports.clear();
    // Number 11 is refused, as is 0 below, after the plain "ab" has been counted.
    EXPECT_EQ(Into(out, sizeof out, "ab%11$d", 7), 2);
    EXPECT_TRUE(Reported(4, "Unknown Conversion"));
    m_reports.clear();
    Into(out, sizeof out, "%0$d", 7);
    EXPECT_TRUE(Reported(4, "Unknown Conversion"));
    m_reports.clear();
    // A 64-bit integer is accepted as a plain argument but not as a numbered one.
    EXPECT_EQ(Into(out, sizeof out, "%1$lld", int64_t(1)), 0);
    EXPECT_TRUE(Reported(4, "Bogus typeInfo"));
    m_reports.clear();
    // One parameter cannot be both an integer and a string; the report names both type codes, the
    // new one first.
    Into(out, sizeof out, "%1$d %1$s", 7);
    EXPECT_TRUE(Reported(0, "Parameter 1 type info [-2] redefined (was [-1])"));
    m_reports.clear();
    Into(out, sizeof out, "%1${*}d", 7);
    EXPECT_TRUE(Reported(4, "Unknown Conversion"));
}

// Malformed positional formats: a bounded buffer gets the measured count (cut to its size) and
// the same reports, however early it fills up.
TEST_F(PrintfTest, MalformedPositionalFormatsCountAsMeasured) {
    // In the mixed rows the count covers literal text ahead of the error and no positional values:
    // "ab%1$d%d" measures 2, and "x%1$dyz%-2$d" measures 3 for x, y and z. The last row is well
    // formed and prints "8-7", so it measures 3 with no report.
    struct Case {
        char const* format;
        int32_t measured;
        int level;           // of the first report
        char const* report;  // null: none
    } const cases[] = {
        {"%2$dxx%d", 2, 0, "Can't mix ANSI and %n$ specifiers"},
        {"ab%1$d%d", 2, 0, "Can't mix ANSI and %n$ specifiers"},
        {"%3$dabcdef%1$d%d", 6, 0, "Can't mix ANSI and %n$ specifiers"},
        {"abc%1$d%2$d%d", 3, 0, "Can't mix ANSI and %n$ specifiers"},
        {"x%1$dyz%-2$d", 3, 0, "Can't mix ANSI and %n$ specifiers"},
        {"%1$dabcd%1$s", 4, 0, "Parameter 1 type info [-2] redefined (was [-1])"},
        {"%2$dabcd%1$lld", 0, 4, "Bogus typeInfo"},
        {"abcd%3$d", 0, 0, "Not all parameters between 1 and 2 specified"},
        {"%d%1$d", 1, 4, "Unknown Conversion"},
        {"%2$d-%1$d", 3, 0, nullptr},
    };
    for (auto const& c : cases) {
        m_reports.clear();
        EXPECT_EQ(Into(nullptr, 0, c.format, 7, 8, 9), c.measured) << c.format;
        // Copied, because m_reports is cleared and filled again for each buffer size below.
        std::vector<Report> const measuring = m_reports;
        if (c.report) {
            ASSERT_FALSE(measuring.empty()) << c.format;
            EXPECT_EQ(measuring[0].level, c.level) << c.format;
            EXPECT_EQ(measuring[0].text, c.report) << c.format;
        } else {
            EXPECT_TRUE(measuring.empty()) << c.format;
        }
        // Runs from an empty buffer to one byte more than needed. For the row measuring 6, size 3
        // must return 3 and size 7 must return 6, with the same number and texts of reports each
        // time.
        for (int32_t size = 0; size <= c.measured + 1; ++size) {
            m_reports.clear();
            unsigned char out[32];
            EXPECT_EQ(Into(out, size, c.format, 7, 8, 9), std::min(size, c.measured)) << c.format << " " << size;
            ASSERT_EQ(m_reports.size(), measuring.size()) << c.format << " " << size;
            for (size_t i = 0; i < measuring.size(); ++i)
                EXPECT_EQ(m_reports[i].text, measuring[i].text) << c.format << " " << size;
        }
    }
}

TEST_F(PrintfTest, UnknownConversions) {
    // Each format starts with one literal letter and then breaks off or names something unknown,
    // so the expected count of 1 is that letter alone.
    char const* const formats[] = {"x%y", "x%X", "x%5", "x%{iB", "x%{", "x%{zz}d", "x%l", "x%.3"};
    for (char const* f : formats) {
        m_reports.clear();
        unsigned char out[16];
        EXPECT_EQ(Into(out, sizeof out, f, 1), 1) << f;
        EXPECT_TRUE(Reported(4, "Unknown Conversion")) << f;
    }
}

// Plain integer and double arguments take shorter paths than the same values given by pointer
// with a braced type; both must give the same text.
TEST_F(PrintfTest, PlainArgumentsPrintAsTheirBracedTypes) {
    std::mt19937 rng(777);
    char const* const conversions = "diuxob";
    for (int round = 0; round < 2000; ++round) {
        // The random right shift varies the magnitude from full 32-bit values down to a few bits,
        // and keeps the sign of negative ones.
        int32_t const v32 = int32_t(rng()) >> (rng() % 32);
        int64_t const v64 = int64_t((uint64_t(rng()) << 32) | rng()) >> (rng() % 64);
        char const c = conversions[round % 6];
        std::string const plain = std::string("%5") + c;
        std::string const braced = std::string("%5{iL}") + c;
        // The plain form takes the value itself and the braced form its address; the rest of the
        // two formats must match for the texts to be comparable.
        EXPECT_EQ(Fmt(plain.c_str(), v32), Fmt(braced.c_str(), &v32)) << plain << " " << v32;
        std::string const wide = std::string("%-3ll") + c + "|";
        std::string const bracedWide = std::string("%-3{iQ}") + c + "|";
        EXPECT_EQ(Fmt(wide.c_str(), v64), Fmt(bracedWide.c_str(), &v64)) << wide << " " << v64;
    }
    for (int32_t const v : {0, -1, INT32_MIN, INT32_MAX}) {
        for (char const* f : {"%d", "%u", "%x", "%o", "%b"}) {
            // f + 1 skips the percent sign, so "%d" becomes "%{iL}d".
            std::string const braced = std::string("%{iL}") + (f + 1);
            EXPECT_EQ(Fmt(f, v), Fmt(braced.c_str(), &v)) << f << " " << v;
        }
    }
    // Covers both zeros, values beside 1e16 and 1e-16, and ties such as 0.125 at two decimals,
    // where a small difference in rounding would show.
    double const edges[] = {0.0, -0.0, 1e16, -1e16, 1e-16, -1e-16, 9.9999999999999998e15, 1.0000000000000002e16,
                            0.0005, -0.0005, -0.0004, 0.125, 2.5, 1e-17, 1e17, 123456789.987654321};
    std::vector<double> values(std::begin(edges), std::end(edges));
    // Scales a signed 32-bit number by a power of two between -100 and 39, giving very small and
    // very large values of both signs.
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::ldexp(double(int64_t(rng()) - int64_t(1u << 31)), int(rng() % 140) - 100));
    int n = 0;
    for (double const v : values) {
        // Every eighth value gets a precision of up to 63, the others up to 7. This line advances
        // n, so it must run before the width is chosen from n below.
        int32_t const precision = int32_t(++n % 8 == 0 ? rng() % 64 : rng() % 8);
        int32_t const width = int32_t(n % 3 == 0 ? rng() % 24 : 0);
        // Repeats each value with the separator changed to a comma, so both forms must also honour
        // the directive.
        for (char const* separator : {"", "%,;"}) {
            std::string const plain =
                std::string(separator) + "%" + std::to_string(width) + "." + std::to_string(precision) + "f";
            std::string const braced =
                std::string(separator) + "%" + std::to_string(width) + "." + std::to_string(precision) + "{fD}f";
            EXPECT_EQ(Fmt(plain.c_str(), v), Fmt(braced.c_str(), &v)) << plain << " " << v;
        }
        EXPECT_EQ(Fmt("%f", v), Fmt("%{fD}f", &v)) << v;
    }
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(PrintfTest, MeasuringMatchesWritingForRandomArguments) {
    std::mt19937 rng(12345);
    char const* const formats[] = {"%d", "%5d", "%-7u", "%x", "%08.3f", "%e", "%s", "%.3s", "%-9s|", "%c", "%q",
                                   "%lld", "%b", "%o", "%12.4f"};
    char const* const words[] = {"", "a", "hello world", "0123456789abcdef"};
    for (int round = 0; round < 500; ++round) {
        std::string format;
        int kinds[4];
        for (int& k : kinds) {
            k = int(rng() % std::size(formats));
            format += formats[k];
            format += ' ';
        }
        // Each argument read as its conversion requires; unused pointer slots are harmless.
        union Arg {
            int32_t i;
            int64_t l;
            double d;
            char const* s;
        } args[4];
        Point pt{int16_t(rng()), int16_t(rng())};
        for (int j = 0; j < 4; ++j) {
            std::string f = formats[kinds[j]];
            // The argument kind is found from the letters in the format. This works because no
            // format in the table carries the letter of another kind; a new entry must keep that
            // true. "%q" falls through to the integer, which goes unused.
            if (f.find('f') != std::string::npos || f.find('e') != std::string::npos)
                args[j].d = std::ldexp(double(int32_t(rng())), int(rng() % 80) - 40);
            else if (f.find('s') != std::string::npos)
                args[j].s = words[rng() % 4];
            else if (f.find("ll") != std::string::npos)
                args[j].l = (int64_t(rng()) << 32) | rng();
            else
                args[j].i = int32_t(rng());
        }
        auto call = [&](unsigned char* out, int32_t size) {
            auto pick = [&](int j) { return formats[kinds[j]]; };
            // Build the call through a tiny dispatcher: one conversion at a time keeps the
            // argument types exact.
            int32_t total = 0;
            // The tests on the letters below must pick the same union member as the loop that
            // filled args, or a member that was never written would be read.
            for (int j = 0; j < 4; ++j) {
                std::string f = std::string(pick(j)) + " ";
                // Writing continues where the last conversion ended, with the room reduced to
                // match. Measuring keeps null and 0 throughout and just adds up the counts.
                unsigned char* at = out ? out + total : nullptr;
                int32_t room = out ? size - total : 0;
                if (f.find('q') != std::string::npos)
                    total += Into(at, room, f.c_str(), &pt);
                else if (f.find('f') != std::string::npos || f.find('e') != std::string::npos)
                    total += Into(at, room, f.c_str(), args[j].d);
                else if (f.find('s') != std::string::npos)
                    total += Into(at, room, f.c_str(), args[j].s);
                else if (f.find("ll") != std::string::npos)
                    total += Into(at, room, f.c_str(), args[j].l);
                else
                    total += Into(at, room, f.c_str(), args[j].i);
            }
            return total;
        };
        unsigned char out[2048];
        EXPECT_EQ(call(nullptr, 0), call(out, sizeof out)) << format;
    }
    EXPECT_TRUE(m_reports.empty());
}

}  // namespace ZB_FILE_LOCAL
