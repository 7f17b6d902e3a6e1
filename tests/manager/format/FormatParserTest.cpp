/*
 * Tests the format string code from the bottom up: one % specifier, the literal text between
 * specifiers, then FormatSpecParser, which splits a whole format into such fields. The single-item
 * functions take a cursor or an offset and move it only past what they accepted, so most tests
 * check that position along with the result code. Expected reports are looked up in the m_reports
 * that comes with the FormatTest fixture.
 */
#include "manager/format/FormatParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "support/FormatTestSupport.h"

namespace ZB_FILE_LOCAL {

// One specifier and what the parser must make of it. A precision of -1 means that none was given.
// The custom text is the part between < and >, located by its distance from the %: in "%<%H:%M>T"
// it starts at 2 and is 5 long.
struct SpecCase {
    char const* text;
    int32_t result;
    // Stays 0 in the failing cases, because the cursor must not move then.
    int32_t used;  // bytes consumed on success
    char conversion;
    int32_t width;
    int32_t precision;
    char flags[6];  // of "-^#+0" that are set, and 's' for sigDigits
    int32_t customOffset;
    int32_t customLength;
};

// Worth noting: "%.f" counts as no precision, a repeated flag gives -22, and a missing or unknown
// conversion gives -17. In "%<a%>b>T" the %> belongs to the custom text and does not close it, so
// the text is "a%>b", 4 characters. Some failing cases still fill in a field: "%5" leaves the
// width 5 behind.
SpecCase const kSpecCases[] = {
    {"%5.2f", 0, 5, 'f', 5, 2, "", 0, 0},
    {"%-+^#012.3e", 0, 11, 'e', 12, 3, "-^#+0", 0, 0},
    {"%_3g", 0, 4, 'g', 0, 3, "s", 0, 0},
    {"%.f", 0, 3, 'f', 0, -1, "", 0, 0},
    {"%_f", 0, 3, 'f', 0, -1, "s", 0, 0},
    {"%0d", 0, 3, 'd', 0, -1, "0", 0, 0},
    {"%05d", 0, 4, 'd', 5, -1, "0", 0, 0},
    {"%10.12x rest", 0, 7, 'x', 10, 12, "", 0, 0},
    {"%<%H:%M>T", 0, 9, 'T', 0, -1, "", 2, 5},
    {"%<a%>b>T", 0, 8, 'T', 0, -1, "", 2, 4},
    {"%.3<%S>t", 0, 8, 't', 0, 3, "", 4, 2},
    {"%--d", -22, 0, 0, 0, -1, "", 0, 0},
    {"%00d", -22, 0, 0, 0, -1, "", 0, 0},
    {"%5", -17, 0, 0, 5, -1, "", 0, 0},
    {"%5?", -17, 0, 0, 5, -1, "", 0, 0},
    {"%", -17, 0, 0, 0, -1, "", 0, 0},
    {"%<abc", -17, 0, 0, 0, -1, "", 2, 3},
    {"%<abc>", -17, 0, 0, 0, -1, "", 2, 3},
    {"%.", -17, 0, 0, 0, -1, "", 0, 0},
};

class ParseFormatSpecTest : public FormatTest {};

TEST_F(ParseFormatSpecTest, Grammar) {
    for (SpecCase const& c : kSpecCases) {
        // New for each case, so no field can carry over from the one before.
        FormatSpec spec;
        char const* p = c.text;
        char const* const end = c.text + std::strlen(c.text);
        EXPECT_EQ(ParseFormatSpec(&p, end, &spec), c.result) << c.text;
        EXPECT_EQ(p - c.text, c.used) << c.text;
        // The conversion and the flags are compared only on success; width and precision are
        // checked for the failing cases too.
        if (c.result == 0) {
            EXPECT_EQ(spec.conversion, c.conversion) << c.text;
        }
        EXPECT_EQ(spec.width, c.width) << c.text;
        EXPECT_EQ(spec.precision, c.precision) << c.text;
        if (c.result != 0)
            continue;
        std::string const flags = c.flags;
        EXPECT_EQ(spec.leftJustify, flags.find('-') != std::string::npos) << c.text;
        EXPECT_EQ(spec.engineering, flags.find('^') != std::string::npos) << c.text;
        EXPECT_EQ(spec.hashFlag, flags.find('#') != std::string::npos) << c.text;
        EXPECT_EQ(spec.showPlus, flags.find('+') != std::string::npos) << c.text;
        // The 0 flag has no field of its own and shows as the pad character.
        EXPECT_EQ(spec.padChar, flags.find('0') != std::string::npos ? '0' : ' ') << c.text;
        EXPECT_EQ(spec.sigDigits, flags.find('s') != std::string::npos) << c.text;
        EXPECT_EQ(spec.customOffset, c.customOffset) << c.text;
        EXPECT_EQ(spec.customLength, c.customLength) << c.text;
    }
}

TEST_F(ParseFormatSpecTest, DecimalSeparatorDirectives) {
    struct {
        char const* text;
        char sep;
        int32_t used;
    } const cases[] = {{"%;", 0, 2}, {"%.;", '.', 3}, {"%,;", ',', 3}, {"%;%d", 0, 2}};
    for (auto const& c : cases) {
        FormatSpec spec;
        // Preset so that "%;" is seen to reset the separator to 0, which stands for none given. In
        // "%.;" the point is the separator and not the start of a precision.
        spec.decimalSep = 'x';
        char const* p = c.text;
        EXPECT_EQ(ParseFormatSpec(&p, c.text + std::strlen(c.text), &spec), 0) << c.text;
        EXPECT_EQ(spec.conversion, '.');
        EXPECT_EQ(spec.decimalSep, c.sep) << c.text;
        EXPECT_EQ(p - c.text, c.used);
    }
}

TEST_F(ParseFormatSpecTest, BadArgumentsAndMissingPercentAreReported) {
    FormatSpec spec;
    char const text[] = "abc";
    char const* p = text;
    EXPECT_EQ(ParseFormatSpec(&p, text + 3, &spec), -23);
    EXPECT_TRUE(m_reports.contains("Must start with %"));
    EXPECT_EQ(p, text);
    EXPECT_EQ(ParseFormatSpec(nullptr, text + 3, &spec), -10);
    EXPECT_EQ(ParseFormatSpec(&p, nullptr, &spec), -10);
    EXPECT_EQ(ParseFormatSpec(&p, text + 3, nullptr), -10);
    // A valid pointer to a null cursor is a bad argument as well. An empty text is not: it gives
    // the missing % error instead.
    char const* none = nullptr;
    EXPECT_EQ(ParseFormatSpec(&none, text + 3, &spec), -10);
    EXPECT_TRUE(m_reports.contains("Bad Arguments"));
    p = text;
    EXPECT_EQ(ParseFormatSpec(&p, text, &spec), -23) << "an empty text has no %";
}

TEST_F(ParseFormatSpecTest, AtAnOffsetOfASubstring) {
    char const text[] = "ab%5.1fcd";
    ZBSubString s(text, 9);
    FormatSpec spec;
    // The % is at offset 2 and "%5.1f" is 5 characters long, so the offset moves to 7.
    int32_t offset = 2;
    EXPECT_EQ(ParseFormatSpecAt(&s, &offset, &spec), 0);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(spec.width, 5);
    offset = 0;
    // There is no % at offset 0, so the call fails and leaves the offset alone. An offset beyond
    // the 9 characters fails the same way.
    EXPECT_EQ(ParseFormatSpecAt(&s, &offset, &spec), bogusError);
    EXPECT_EQ(offset, 0);
    offset = 20;
    EXPECT_EQ(ParseFormatSpecAt(&s, &offset, &spec), bogusError);
    ZBSubString spec2("%x");
    // Without an offset, parsing starts at the beginning.
    EXPECT_EQ(ParseFormatSpecAt(&spec2, nullptr, &spec), 0);
    EXPECT_EQ(spec.conversion, 'x');
}

TEST_F(ParseFormatSpecTest, SpecifierText) {
    // Writing a specifier back does not always give the original: custom text is dropped, so
    // "%<%H>T" becomes "%T". "%.0f" keeps its .0, as precision 0 differs from none given.
    struct {
        char const* text;
        char const* out;
    } const cases[] = {
        {"%_3g", "%_3g"},         {"%_g", "%_g"},   {"%-+^#012.3e", "%-+^#012.3e"},
        {"%5.2f", "%5.2f"},       {"%d", "%d"},     {"%<%H>T", "%T"},
        {"%.;", "%."},            {"%.0f", "%.0f"},
    };
    for (auto const& c : cases) {
        FormatSpec spec;
        char const* p = c.text;
        ASSERT_EQ(ParseFormatSpec(&p, c.text + std::strlen(c.text), &spec), 0) << c.text;
        TextBuf out;
        EXPECT_EQ(FormatSpecToText(spec, &out, 0), 0) << c.text;
        EXPECT_EQ(Str(out), c.out) << c.text;
    }
    FormatSpec made;
    made.conversion = 'g';
    made.sigDigits = 1;
    made.precision = -1;
    TextBuf out;
    out.Assign("x=");
    // The last argument chooses between adding to the text, as here, and replacing it, as with 0
    // in the loop above.
    EXPECT_EQ(FormatSpecToText(made, &out, 1), 0);
    EXPECT_EQ(Str(out), "x=%_g");
    made.conversion = 0;
    // Without a conversion there is no valid specifier; the call fails before the old text is
    // replaced.
    EXPECT_EQ(FormatSpecToText(made, &out, 0), bogusError);
    EXPECT_EQ(Str(out), "x=%_g");
    made.conversion = 'f';
    EXPECT_EQ(FormatSpecToText(made, nullptr, 0), 0);
    ZBSubString fixed("abc");
    EXPECT_NE(FormatSpecToText(made, &fixed, 0), 0) << "a read-only view cannot take the text";
}

TEST_F(ParseFormatSpecTest, DefaultPrecisions) {
    for (char c : {'T', 't'})
        EXPECT_EQ(DefaultPrecision(c), 3);
    for (char c : {'b', 'd', 'h', 'o', 'u', 'x'})
        EXPECT_EQ(DefaultPrecision(c), 0);
    for (char c : {'e', 'f', 'g', 'p'})
        EXPECT_EQ(DefaultPrecision(c), 6);
    // The known letters must not cause a report. An unknown one gives 0 and does.
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(DefaultPrecision('q'), 0);
    EXPECT_TRUE(m_reports.contains("What is default precision?"));
}

class ScanLiteralTextTest : public FormatTest {
protected:
    void TearDown() override {
        DSDisposeHandle(reinterpret_cast<UHandle>(m_unescaped));
        FormatTest::TearDown();
    }
    // Passed by address to each ScanLiteralText call of a test and disposed once in TearDown, so a
    // test must not free it itself.
    LStrHandle m_unescaped = nullptr;
};

TEST_F(ScanLiteralTextTest, StopsAtASpecifierAndReducesEscapes) {
    // The used count is in characters of the source, not of the result: "100%% done: " is 12 long
    // and gives 11. A single % at the very end is taken as literal text.
    struct {
        char const* text;
        char const* field;
        int32_t used;
    } const cases[] = {
        {"abc%d", "abc", 3}, {"100%% done: %d", "100% done: ", 12}, {"50%", "50%", 3},
        {"a%%", "a%", 3},    {"%%%%x", "%%x", 5},                   {"", "", 0},
    };
    for (auto const& c : cases) {
        char const* p = c.text;
        ZBSubString field("", 0);
        EXPECT_EQ(ScanLiteralText(&p, c.text + std::strlen(c.text), &field, &m_unescaped), 0) << c.text;
        EXPECT_EQ(Str(field), c.field) << c.text;
        EXPECT_EQ(p - c.text, c.used) << c.text;
    }
}

TEST_F(ScanLiteralTextTest, MemoryFullLeavesTheRawText) {
    char const text[] = "a%%b";
    char const* p = text;
    ZBSubString field("", 0);
    MemInjectAllocFailures(1);
    // Without memory the %% cannot be reduced. The field then shows the raw text, and the cursor
    // still moves past it, so a caller can carry on after the error.
    EXPECT_EQ(ScanLiteralText(&p, text + 4, &field, &m_unescaped), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(Str(field), "a%%b");
    EXPECT_EQ(p, text + 4);
}

TEST_F(ScanLiteralTextTest, BadArguments) {
    char const text[] = "a";
    char const* p = text;
    ZBSubString field("", 0);
    EXPECT_EQ(ScanLiteralText(&p, text + 1, nullptr, &m_unescaped), mgArgErr);
    EXPECT_EQ(ScanLiteralText(&p, text + 1, &field, nullptr), mgArgErr);
    EXPECT_EQ(ScanLiteralText(nullptr, text + 1, &field, &m_unescaped), mgArgErr);
    EXPECT_TRUE(m_reports.contains("Bad Args"));
}

// ---------------------------------------------------------------------------

class FormatSpecParserTest : public FormatTest {
protected:
    // The fields of a format as "L:text" and "S:text".
    static std::vector<std::string> Fields(FormatSpecParser& parser, int32_t* last = nullptr) {
        std::vector<std::string> fields;
        // Restart goes to the first field and Next to the following ones. The walk ends on a
        // negative code or when no field is left, and the code it ended with goes to last.
        int32_t r = parser.Restart();
        for (; r >= 0 && parser.HasField(); r = parser.Next())
            fields.push_back((parser.IsLiteral() ? "L:" : "S:") + Str(parser.FieldText()));
        if (last)
            *last = r;
        return fields;
    }
};

TEST_F(FormatSpecParserTest, FieldsOfAFormat) {
    FormatSpecParser parser(ZBSubString("100%% done: %d"));
    EXPECT_EQ(Fields(parser), (std::vector<std::string>{"L:100% done: ", "S:%d"}));
    EXPECT_TRUE(parser.IsValid());
    EXPECT_EQ(parser.FieldCount(), 2);

    FormatSpecParser percent(ZBSubString("50%"));
    EXPECT_EQ(Fields(percent), (std::vector<std::string>{"L:50%"}));
    // A format needs at least one specifier to be valid, even if its literal text is fine.
    EXPECT_FALSE(percent.IsValid()) << "no specifier";

    FormatSpecParser mixed(ZBSubString("x=%5.2f, %<%H:%M>T!"));
    EXPECT_EQ(Fields(mixed), (std::vector<std::string>{"L:x=", "S:%5.2f", "L:, ", "S:%<%H:%M>T", "L:!"}));
    EXPECT_TRUE(mixed.IsValid());
}

TEST_F(FormatSpecParserTest, Validity) {
    // Custom text is allowed with T and t only, so "%5<x>f" fails, and the codes inside it are
    // checked too. One bad specifier spoils the whole format, as in "%d%--f", while the lone %
    // that ends "%d %" is just literal text.
    struct {
        char const* format;
        bool valid;
    } const cases[] = {
        {"%5<x>f", false},   {"%X", false},      {"%<%H>T", true},   {"%<%M:%S>t", true},
        {"%d", true},        {"%;", true},       {"%h", false},      {"%c", false},
        {"%<%Q>T", true},    {"%<%#>T", false},  {"%<%p>t", false},  {"%<%u>t", false},
        {"", false},         {"abc", false},     {"%d %", true},     {"%d%--f", false},
        {"%.3f%s", true},    {"%T", true},       {"%b%o%u%x%e%g%p%t", true},
    };
    for (auto const& c : cases)
        EXPECT_EQ(FormatSpecParser(ZBSubString(c.format)).IsValid(), c.valid) << c.format;
}

TEST_F(FormatSpecParserTest, CustomTextOnAnotherConversionStopsTheWalk) {
    FormatSpecParser parser(ZBSubString("%5<x>f"));
    EXPECT_EQ(parser.Restart(), -12);
    // The custom text can still be read after the failure, although the field is not counted.
    EXPECT_EQ(Str(parser.CustomText()), "x");
    EXPECT_FALSE(parser.IsValid());
    EXPECT_EQ(parser.FieldCount(), 0);
}

TEST_F(FormatSpecParserTest, NextPastTheEnd) {
    FormatSpecParser parser(ZBSubString("%d"));
    EXPECT_EQ(parser.Restart(), 0);
    EXPECT_TRUE(parser.HasField());
    // Running off the end takes two steps: the first Next gives 0 and leaves an empty literal with
    // HasField false, and later ones give 21. A loop therefore has to test HasField and not just
    // the code.
    EXPECT_EQ(parser.Next(), 0) << "the first step past the last field";
    EXPECT_FALSE(parser.HasField());
    EXPECT_TRUE(parser.IsLiteral());
    EXPECT_EQ(parser.FieldText().Length(), 0);
    EXPECT_EQ(parser.Next(), 21);
    EXPECT_EQ(parser.Next(), 21);
}

TEST_F(FormatSpecParserTest, Precision) {
    // An explicit precision wins and otherwise the conversion's default applies. With custom text
    // the number comes from a code inside it: 3 from %3u, 4 from %.4X, and 1 from %5.1S, where 5
    // is the width. If no inner code gives one, the result is 0 and not the 3 of a plain "%T".
    struct {
        char const* format;
        int32_t precision;
    } const cases[] = {
        {"%.2f", 2},       {"%f", 6},          {"%T", 3},           {"%<%H:%M:%S%3u>T", 3},
        {"%<%.4X>T", 4},   {"%<%H>T", 0},      {"%d", 0},           {"%<%%%2u>T", 2},
        {"%<%.2c>t", 2},   {"%<%S%5.1S>T", 1}, {"%<%#>T", 0},       {"%.150t", 150},
    };
    for (auto const& c : cases) {
        FormatSpecParser parser(ZBSubString(c.format));
        EXPECT_EQ(parser.GetPrecision(), c.precision) << c.format;
    }
}

TEST_F(FormatSpecParserTest, DecimalSeparator) {
    // A bare "%;" asks for the engine's own separator, which is this global.
    gDecimalPt = ',';
    FormatSpecParser engine(ZBSubString("%;"));
    EXPECT_EQ(engine.Conversion(), '.');
    EXPECT_EQ(engine.GetDecimalSeparator(), ',');
    // Restored for later tests, and also so that the comma below can come only from the format.
    gDecimalPt = '.';
    FormatSpecParser comma(ZBSubString("%,;"));
    EXPECT_EQ(comma.GetDecimalSeparator(), ',');
}

TEST_F(FormatSpecParserTest, WorksOnItsOwnCopy) {
    char text[] = "%5.2f";
    FormatSpecParser parser(ZBSubString(text, 5));
    // Overwrites the caller's text; if the parser kept a pointer into it, the checks below would
    // see "abcde".
    std::memcpy(text, "abcde", 5);
    EXPECT_TRUE(parser.IsSpecifier());
    EXPECT_EQ(Str(parser.FieldText()), "%5.2f");
    EXPECT_EQ(parser.Width(), 5);
    EXPECT_TRUE(parser.IsValid());
}

TEST_F(FormatSpecParserTest, AccessorsOfTheCurrentSpecifier) {
    // The parser stands on the first field as soon as it is made, so no Restart is needed. The 3
    // follows an underscore, which makes it a count of significant digits.
    FormatSpecParser parser(ZBSubString("%-+^#08_3g"));
    EXPECT_TRUE(parser.LeftJustify());
    EXPECT_TRUE(parser.ShowPlus());
    EXPECT_TRUE(parser.Engineering());
    EXPECT_TRUE(parser.HashFlag());
    EXPECT_TRUE(parser.SigDigits());
    EXPECT_TRUE(parser.IsGeneral());
    EXPECT_EQ(parser.PadChar(), '0');
    EXPECT_EQ(parser.Width(), 8);
    EXPECT_EQ(parser.GetPrecision(), 3);
}

TEST_F(FormatSpecParserTest, DefaultAbsTimeSpec) {
    TextBuf out;
    EXPECT_EQ(DefaultAbsTimeSpec(&out, 3), 0);
    EXPECT_EQ(Str(out), "%<%.3X\n%x>T");
    // A negative digit count gives 3. Each call replaces the text of the one before.
    EXPECT_EQ(DefaultAbsTimeSpec(&out, -1), 0);
    EXPECT_EQ(Str(out), "%<%.3X\n%x>T");
    EXPECT_EQ(DefaultAbsTimeSpec(&out, 6), 0);
    EXPECT_EQ(Str(out), "%<%.6X\n%x>T");
    // The casts choose between the two overloads, which a bare null pointer could not do.
    EXPECT_EQ(DefaultAbsTimeSpec(static_cast<ZBSubString*>(nullptr), 3), mgArgErr);
    // Feeds the last text, with 6 digits, back through the parser: the default must itself be a
    // valid format, and its precision is found inside the custom text.
    FormatSpecParser parser(out);
    EXPECT_TRUE(parser.IsValid());
    EXPECT_EQ(parser.GetPrecision(), 6);

    LStrHandle h = nullptr;
    ASSERT_EQ(LStrFromPtr(&h, 1, "x"), 0);
    // The handle starts with a single character, so the function has to resize it and set the new
    // count.
    EXPECT_EQ(DefaultAbsTimeSpec(h, 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*h)->str), size_t((*h)->cnt)), "%<%.2X\n%x>T");
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    EXPECT_EQ(DefaultAbsTimeSpec(static_cast<LStrHandle>(nullptr), 2), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
