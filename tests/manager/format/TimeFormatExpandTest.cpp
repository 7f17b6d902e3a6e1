/*
 * Checks the step that turns a time specifier into a plain format, in which locale codes such as
 * %X and digit counts such as %3S are replaced by simple codes. An absolute specifier (T) takes
 * its format from itself alone, while a relative one (t) without its own format gets the fields
 * that the given text or value needs. Expand drives the specifier route and ExpandBare the route
 * with a null parser, where the text argument holds the format. The last tests call the helpers
 * for relative times directly, to see the offsets they return and the arguments they refuse.
 */
#include "manager/format/TimeFormatExpand.h"

#include <gtest/gtest.h>

#include <string>

#include "TimeTextTestSupport.h"
#include "manager/format/FormatParser.h"
#include "manager/time/LocaleInfo.h"

namespace ZB_FILE_LOCAL {

class TimeFormatExpandTest : public TimeTextTest {
protected:
    // The expansion of the first specifier of spec, with the input text or value.
    static std::string Expand(char const* spec, char const* text = nullptr, double value = 0,
                              int32_t* result = nullptr) {
        FormatSpecParser parser{ZBSubString(spec)};
        // Restart puts the parser on the first specifier, which is the one expanded.
        parser.Restart();
        ZBSubString const input(text ? text : "");
        TextBuf out;
        // A null text pointer means that value is to be used. An empty string is still passed as
        // text, so the two cases stay apart.
        int32_t const r = GetExpandedTimeFormat(&parser, text ? &input : nullptr, &out, value);
        // A caller that passes result expects a failure and checks the code itself.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0) << spec;
        return Str(out);
    }
    static std::string ExpandBare(char const* format, int32_t expected = 0) {
        ZBSubString const f(format);
        TextBuf out;
        // The old content shows whether a failed expansion has written to out.
        out.Assign("old");
        EXPECT_EQ(GetExpandedTimeFormat(nullptr, &f, &out, 0), expected) << format;
        return Str(out);
    }
};

TEST_F(TimeFormatExpandTest, AbsoluteSpecifiers) {
    struct Case {
        char const* spec;
        char const* format;
    } const cases[] = {
        {"%T", "%H:%M:%S%3u %m/%d/%Y"},
        {"%.1T", "%H:%M:%S%1u %m/%d/%Y"},
        {"%.0T", "%H:%M:%S %m/%d/%Y"},
        {"%<>T", "%H:%M:%S%3u %m/%d/%Y"},
        {"%<%c>T", "%H:%M:%S %m/%d/%Y"},
        {"%<%2x>T", "%A, %B %d, %Y"},
        {"%<%1x>T", "%a, %b %d, %Y"},
        {"%<%#x at %X>T", "%#m/%#d/%Y at %H:%M:%S"},
        {"%<%H:%3S>T", "%H:%S%3u"},
        {"%<%I:%M %p>T", "%I:%M %p"},
    };
    // The digit count moves from %T or %S to a %u of its own: %3S becomes %S%3u, and %.0T has no
    // %u at all. For %x the number picks the long (2) or short (1) date instead.
    for (auto const& c : cases)
        EXPECT_EQ(Expand(c.spec), c.format) << c.spec;
}

TEST_F(TimeFormatExpandTest, BareFormats) {
    EXPECT_EQ(ExpandBare("%H:%3S"), "%H:%S%3u");
    EXPECT_EQ(ExpandBare("%2X on %x"), "%H:%M:%S%2u on %m/%d/%Y");
    // Literal text stays literal in the expanded format.
    EXPECT_EQ(ExpandBare("100%% %H"), "100%% %H");
    EXPECT_EQ(ExpandBare(""), "");
    // A format that does not walk leaves out as it was.
    EXPECT_EQ(ExpandBare("%H%#", 1), "old");
}

TEST_F(TimeFormatExpandTest, LocaleFormatsThatCannotBeHad) {
    LocaleTimeRec* rec = GetLocaleTimeInfo()->Record();
    ASSERT_NE(rec, nullptr);
    // A time format that holds %X would expand into itself without end, so the expansion is
    // refused. The valid %S before it does not reach out either.
    ASSERT_EQ(ZBSubString(&rec->timeFormat).Assign("%H %X"), mgNoErr);
    EXPECT_EQ(ExpandBare("%S %X", -153), "old");
    EXPECT_TRUE(m_reports.contains("Infinite Loop seems likely."));
}

TEST_F(TimeFormatExpandTest, RelativeSpecifiers) {
    struct Case {
        char const* spec;
        char const* text;
        double value;
        char const* format;
    } const cases[] = {
        {"%<%M:%S>t", nullptr, 4000, "%M:%S"},
        {"%<%M:%S>t", "1:02:03", 0, "%M:%S"},
        {"%.2t", nullptr, 4000, "%H:%M:%S%2u"},
        {"%.2t", nullptr, -4000, "%H:%M:%S%2u"},
        {"%.0t", nullptr, 3599.9, "%M:%S"},
        {"%.0t", nullptr, 60, "%M:%S"},
        {"%.0t", nullptr, 59.5, "%S"},
        {"%#.0t", nullptr, 7200, "%#H:%M:%S"},
        {"%t", nullptr, 5, "%S%3u"},
        {"%.0t", "1:02:03.5", 0, "%H:%M:%S"},
        {"%.0t", "75.5", 0, "%S"},
        {"%#.1t", "2:30", 0, "%#M:%S%1u"},
        {"%.0t", "-2:30", 0, "%M:%S"},
        {"%.0t", "1:2:3:4", 0, "%H:%M:%S"},
        {"%.0t", "1:", 0, "%S"},
        {"%.0t", "", 0, "%S"},
    };
    // Without a format in the specifier, size decides: 4000 seconds pass an hour and need %H,
    // 3599.9 start at %M, and 59.5 leave just %S. The sign does not count. For text the numbers
    // between separators are counted, up to three.
    for (auto const& c : cases)
        EXPECT_EQ(Expand(c.spec, c.text, c.value), c.format) << c.spec << " " << (c.text ? c.text : "-");
}

TEST_F(TimeFormatExpandTest, OtherSpecifiersAreRefused) {
    int32_t result = 0;
    EXPECT_EQ(Expand("%f", nullptr, 0, &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(m_reports.contains("Bad Arg/Unhandled Case"));
    TextBuf out;
    EXPECT_EQ(GetExpandedTimeFormat(nullptr, nullptr, &out, 0), 1);
    ZBSubString const f("%H");
    EXPECT_EQ(GetExpandedTimeFormat(nullptr, &f, nullptr, 0), 1);
}

TEST_F(TimeFormatExpandTest, DefaultRelativeFormats) {
    TextBuf out;
    EXPECT_EQ(LocaleClockFormat(&out), mgNoErr);
    EXPECT_EQ(Str(out), "%H:%M:%S");

    LocaleTimeRec* rec = GetLocaleTimeInfo()->Record();
    // The separator of the locale goes between the codes, and text may hold it in the other case:
    // "1H30" has two numbers, so it gives minutes and seconds.
    ASSERT_EQ(ZBSubString(&rec->timeSeparator).Assign("h"), mgNoErr);
    EXPECT_EQ(LocaleClockFormat(&out), mgNoErr);
    EXPECT_EQ(Str(out), "%Hh%Mh%S");
    FormatSpecParser spec{ZBSubString("%.0t")};
    spec.Restart();
    ZBSubString const text("1H30");
    int32_t offset = 0;
    EXPECT_EQ(RelTimeFormatFromText(&text, &offset, &spec, &out), 0);
    EXPECT_EQ(Str(out), "%Mh%S");
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(RelTimeFormatFromValue(&spec, &out, 90), 0);
    EXPECT_EQ(Str(out), "%Mh%S");

    EXPECT_EQ(RelTimeFormatFromValue(&spec, nullptr, 90), 1);
    EXPECT_EQ(RelTimeFormatFromText(&text, nullptr, &spec, nullptr), 1);
    EXPECT_TRUE(m_reports.contains("Bad arg"));
}

TEST_F(TimeFormatExpandTest, RelativeFormatFromTextOffsets) {
    struct Case {
        char const* text;
        int32_t start;
        char const* format;
        int32_t offset;
    } const cases[] = {
        {"x 1:02:03.5", 2, "%H:%M:%S", 7},
        {"-2:30", 0, "%M:%S", 5},
        {"75.5", 0, "%S", 2},
        {"abc", 9, "%S", 9},
    };
    for (auto const& c : cases) {
        ZBSubString const text(c.text);
        TextBuf out;
        int32_t offset = c.start;
        // The offset comes back as the length read from the start: "1:02:03" at index 2 gives 7,
        // not 9. The sign counts, the fraction does not, and a start past the end is returned
        // unchanged.
        EXPECT_EQ(RelTimeFormatFromText(&text, &offset, nullptr, &out), 0) << c.text;
        EXPECT_EQ(Str(out), c.format) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
    }
}

TEST_F(TimeFormatExpandTest, RelativeFormatFromNoText) {
    TextBuf out;
    int32_t offset = 0;
    EXPECT_EQ(RelTimeFormatFromText(nullptr, &offset, nullptr, &out), 0);
    EXPECT_EQ(Str(out), "%S");
    EXPECT_EQ(offset, 0);
}

}  // namespace ZB_FILE_LOCAL
