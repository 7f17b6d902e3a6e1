/*
 * Checks the parsers that walk a time format field by field and read text or write placeholders
 * for the current field. The tests share one pattern: Restart goes to the first field, Next to the
 * following one, and the scan helpers then read text with the field the parser stands on. Results
 * below zero are failures, while positive ones such as 12, 142 and 154 report something unusual
 * without stopping. Locale codes depend on a shared locale record, which some tests change or
 * dispose before they scan. The free helpers for digits, decimals and fractions are tested on
 * their own.
 */
#include "manager/format/TimeFormatParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TimeTextTestSupport.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

class TimeFormatParserTest : public TimeTextTest {
protected:
    // The fields of a format as "L:text" and "C:text" with the walk's last result.
    template <class Parser>
    static std::vector<std::string> Fields(Parser& parser, int32_t* first = nullptr, int32_t* last = nullptr) {
        std::vector<std::string> fields;
        int32_t r = parser.Restart();
        if (first)
            *first = r;
        // Both conditions are needed: a negative result ends the walk at a broken field, while the
        // normal end returns 0 and shows up just as a missing field. A positive result goes on.
        for (; r >= 0 && parser.HasField(); r = parser.Next())
            fields.push_back((parser.IsLiteral() ? "L:" : "C:") + Str(parser.FieldText()));
        if (last)
            *last = r;
        return fields;
    }

    // What one scan left behind: its result, the value and code it wrote, and the text it did not
    // consume.
    struct Scan {
        int32_t result;
        double value;
        std::string rest;
        unsigned char code;
    };

    // Scans text with the first field of format.
    static Scan ScanFirst(char const* format, char const* text) {
        TimeFormatParser parser{ZBSubString(format)};
        parser.Restart();
        return ScanCurrent(parser, text);
    }

    // The parser is const here, so a scan does not move the walk and one field can be tried on
    // several texts.
    static Scan ScanCurrent(TimeFormatParser const& parser, char const* text) {
        auto const* p = reinterpret_cast<unsigned char const*>(text);
        auto const* const end = p + std::strlen(text);
        // The start values -1 and 0xFF make it visible when IterText leaves an output unwritten.
        Scan s{0, -1, "", 0xFF};
        s.result = parser.IterText(&p, end, &s.code, &s.value);
        // IterText moves p past what it read. The text ends in a zero byte, so what remains can be
        // taken as a string.
        s.rest = reinterpret_cast<char const*>(p);
        return s;
    }

    // The parser is not const here, because a relative scan keeps the sign it read for the fields
    // that follow.
    static Scan ScanRelative(RelTimeFormatParser& parser, char const* text) {
        auto const* p = reinterpret_cast<unsigned char const*>(text);
        Scan s{0, -1, "", 0xFF};
        s.result = parser.IterText(&p, p + std::strlen(text), &s.code, &s.value);
        s.rest = reinterpret_cast<char const*>(p);
        return s;
    }
};

TEST_F(TimeFormatParserTest, Fields) {
    TimeFormatParser hms{ZBSubString("%H:%M:%S")};
    EXPECT_EQ(Fields(hms), (std::vector<std::string>{"C:%H", "L::", "C:%M", "L::", "C:%S"}));

    TimeFormatParser modifiers{ZBSubString("%#d%3u%.3u%5.2X")};
    std::vector<int32_t> digits;
    std::vector<bool> hashes;
    for (int32_t r = modifiers.Restart(); r >= 0 && modifiers.HasField(); r = modifiers.Next()) {
        digits.push_back(modifiers.Digits());
        hashes.push_back(!modifiers.NoHashFlag());
    }
    // The number after the point wins over the one before it: %5.2X has 2 digits. Without a point
    // the plain number counts, as in %3u.
    EXPECT_EQ(digits, (std::vector<int32_t>{0, 3, 3, 2}));
    EXPECT_EQ(hashes, (std::vector<bool>{true, false, false, false}));

    int32_t first = 0;
    int32_t last = 0;
    TimeFormatParser unknown{ZBSubString("%Q%H")};
    // An unknown code turns into literal text without its percent sign, and the walk goes on after
    // the positive result 12.
    EXPECT_EQ(Fields(unknown, &first), (std::vector<std::string>{"L:Q", "C:%H"}));
    EXPECT_EQ(first, 12);

    TimeFormatParser hash{ZBSubString("%H%#")};
    // A # with nothing after it fails the step to that field, so the fields before it are still
    // returned.
    EXPECT_EQ(Fields(hash, nullptr, &last), (std::vector<std::string>{"C:%H"}));
    EXPECT_EQ(last, -13);

    TimeFormatParser percent{ZBSubString("100%%")};
    EXPECT_EQ(Fields(percent), (std::vector<std::string>{"L:100%"}));
    TimeFormatParser code{ZBSubString("%%x")};
    EXPECT_EQ(Fields(code), (std::vector<std::string>{"C:%%", "L:x"})) << "at a field's start %% is the code %";
    TimeFormatParser trailing{ZBSubString("%H%5")};
    EXPECT_EQ(Fields(trailing), (std::vector<std::string>{"C:%H", "L:%5"})) << "modifiers without a code stay text";
}

TEST_F(TimeFormatParserTest, NextPastTheEnd) {
    TimeFormatParser parser{ZBSubString("%H")};
    EXPECT_EQ(parser.Restart(), 0);
    // Stepping off the last field is no error and returns 0. Just the step after that returns 21,
    // so a loop has to ask HasField and not rely on the result.
    EXPECT_EQ(parser.Next(), 0);
    EXPECT_FALSE(parser.HasField());
    EXPECT_EQ(parser.Next(), 21);
    TimeFormatParser empty{ZBSubString("")};
    // An empty format also restarts with 0 and has no field.
    EXPECT_EQ(empty.Restart(), 0);
    EXPECT_FALSE(empty.HasField());
}

TEST_F(TimeFormatParserTest, ScanningCodes) {
    struct {
        char const* format;
        char const* text;
        int32_t result;
        double value;
        char const* rest;
    } const cases[] = {
        {"%H", "7", 0, 7, ""},
        {"%H", "123", 0, 12, "3"},
        {"%H", " 25", 0, 23, ""},
        {"%H", "x", -130, -1, "x"},
        {"%d", "DD/", 154, -1, "/"},
        {"%d", "dd", 154, -1, ""},
        {"%d", "0", 0, 1, ""},
        {"%Y", "99", 0, 1600, ""},
        {"%y", "2099", 0, 2052, ""},
        {"%Y", "20245", 0, 2024, "5"},
        {"%j", "400", 0, 366, ""},
        {"%w", "9", 0, 6, ""},
        {"%W", "77", 0, 77, ""},
        {"%M", "", -132, -1, ""},
        {"%B", "march 5", 0, 2, " 5"},
        {"%b", "DEC", 0, 11, ""},
        {"%A", "friday", 0, 5, ""},
        {"%a", "Thu,", 0, 4, ","},
        {"%B", "Smarch", -145, -1, "Smarch"},
        {"%B", "LMnNm!", 154, -1, "!"},
        {"%u", ".25", 0, 0.25, ""},
        {"%u", "1.5", 0, 1, ""},
        {"%3u", ".000x", 0, 0, "x"},
        {"%u", "x", 154, -1, "x"},
        {"%p", "pm", 0, 1, ""},
        {"%p", "AM", 0, 0, ""},
        {"%p", "x", -148, -1, "x"},
        {"%%", "%", 154, -1, "%"},
        {"%Z", "CET", 0, 0, ""},
    };
    // Numbers out of range are pulled to the nearest limit and not refused: hour 25 reads as 23,
    // day 0 as 1, and year 99 under %Y as 1600. Months and weekdays count from zero, so march is 2
    // and friday is 5. Too many digits are left for the next field, as in "123" under %H, which
    // gives 12 and leaves "3".
    for (auto const& c : cases) {
        Scan const s = ScanFirst(c.format, c.text);
        EXPECT_EQ(s.result, c.result) << c.format << " on '" << c.text << "'";
        // In the table -1 means that there is no value to compare, as with placeholders such as
        // "DD", which give 154. After a failure the comparison still runs, and proves that value
        // was not written.
        if (c.value != -1 || s.result < 0) {
            EXPECT_EQ(s.value, c.value) << c.format << " on '" << c.text << "'";
        }
        EXPECT_EQ(s.rest, c.rest) << c.format << " on '" << c.text << "'";
        // The code reported is the bare letter, without modifiers: %3u gives u.
        EXPECT_EQ(s.code, static_cast<unsigned char>(c.format[std::strlen(c.format) - 1])) << c.format;
    }
    EXPECT_TRUE(m_reports.contains("Don't know symbol to parse in TimeFormatParser::TextIter"));
}

TEST_F(TimeFormatParserTest, LiteralsSkipWhiteSpaceOnBothSides) {
    TimeFormatParser parser{ZBSubString(" : ")};
    parser.Restart();
    EXPECT_EQ(ScanCurrent(parser, "  :  ").result, 0);
    Scan const more = ScanCurrent(parser, ": 5");
    EXPECT_EQ(more.result, 0);
    EXPECT_EQ(more.rest, "5");
    // A literal field reports code 0, which tells it apart from the codes.
    EXPECT_EQ(more.code, 0);
    EXPECT_EQ(ScanCurrent(parser, ":").result, -16) << "trailing space passes only before more input";
    EXPECT_EQ(ScanCurrent(parser, "-").result, -16);
    EXPECT_EQ(ScanCurrent(parser, "").result, -16);
}

TEST_F(TimeFormatParserTest, DesignatorFollowsTheClockOfAnEarlierHour) {
    TimeFormatParser twelve{ZBSubString("%I %p")};
    // The two steps pass the hour and the literal space, so that the walk has seen the hour code
    // before it stands on %p.
    twelve.Restart();
    twelve.Next();
    twelve.Next();
    EXPECT_EQ(ScanCurrent(twelve, "pm").value, 1);
    TimeFormatParser twentyFour{ZBSubString("%H %p")};
    twentyFour.Restart();
    twentyFour.Next();
    twentyFour.Next();
    Scan const s = ScanCurrent(twentyFour, "PM");
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.value, 0) << "the empty 24-hour pair matches AM at once";
    EXPECT_EQ(s.rest, "PM");
}

TEST_F(TimeFormatParserTest, ZoneNameSkipsToWhatFollows) {
    TimeFormatParser parser{ZBSubString("%Z %Y")};
    parser.Restart();
    // A zone name has no fixed form, so the scan runs up to the place where the next field could
    // begin. With a literal space next, "CET 2024" stops before the space, and "CET2024" fails
    // because there is none.
    Scan const s = ScanCurrent(parser, "CET 2024");
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.rest, " 2024");
    EXPECT_EQ(ScanCurrent(parser, "CET2024").result, -147);
    TimeFormatParser code{ZBSubString("%Z%Y")};
    code.Restart();
    // When a code follows directly, the first digit ends the name.
    EXPECT_EQ(ScanCurrent(code, "CET2024").rest, "2024");
    TimeFormatParser escaped{ZBSubString("%Z 100%%")};
    escaped.Restart();
    // The whole literal is looked for, with its %% read as one percent sign. The first space,
    // before x, therefore does not end the name.
    EXPECT_EQ(ScanCurrent(escaped, "UTC x 100%").rest, " 100%");
}

TEST_F(TimeFormatParserTest, Relative) {
    RelTimeFormatParser hours{ZBSubString("%H")};
    hours.Restart();
    // The minus is read with the first number and then held in the parser. The next scan of
    // "12345" is negative too, until Restart clears the sign.
    Scan s = ScanRelative(hours, "-5");
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.value, -5);
    EXPECT_EQ(ScanRelative(hours, "12345").value, -12345) << "the sign stays for the walk";
    hours.Restart();
    // Hours in a relative time have no limit of two digits and are not pulled to 23.
    EXPECT_EQ(ScanRelative(hours, " 12345").value, 12345);
    EXPECT_EQ(ScanRelative(hours, "x").result, -130);

    RelTimeFormatParser fraction{ZBSubString("%u")};
    fraction.Restart();
    s = ScanRelative(fraction, "x");
    // A missing fraction counts as zero and gives the positive result 142, so a relative time
    // without decimals still reads. A number with a whole part, such as 2.5, gets the same result.
    EXPECT_EQ(s.result, 142);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(ScanRelative(fraction, ".5").value, 0.5);
    EXPECT_EQ(ScanRelative(fraction, "2.5").result, 142);

    RelTimeFormatParser days{ZBSubString("%D %W")};
    days.Restart();
    EXPECT_EQ(ScanRelative(days, "x").result, -134);
    days.Next();
    days.Next();
    EXPECT_EQ(ScanRelative(days, "x").result, -141);
}

TEST_F(TimeFormatParserTest, RelativeValidity) {
    struct {
        char const* format;
        bool valid;
    } const cases[] = {
        {"%H:%M", true},   {"%u", false},      {"%S%u%u", false}, {"%d", false},  {"%H:%p", false},
        {"%D %W", true},   {"%S%3u", true},    {"", false},       {"%Q%S", true}, {"%H%#", false},
    };
    // A fraction is valid after seconds but not alone or twice, and codes for dates or AM and PM
    // do not belong in a relative time. An empty format is invalid, while an unknown code such as
    // %Q does no harm beside a valid one.
    for (auto const& c : cases)
        EXPECT_EQ(RelTimeFormatParser(ZBSubString(c.format)).IsValid(), c.valid) << c.format;
    RelTimeFormatParser parser{ZBSubString("%H:%p")};
    EXPECT_EQ(parser.Restart(), 0);
    EXPECT_EQ(parser.Next(), 0);
    // The walk itself refuses %p, so a caller that steps through the fields learns of it without
    // calling IsValid.
    EXPECT_EQ(parser.Next(), -18);
}

TEST_F(TimeFormatParserTest, AbsoluteValidity) {
    // The argument decides whether unknown codes are tolerated: 1 accepts %Q and 0 refuses it. A
    // format that cannot be walked, such as %#, fails even with 1.
    EXPECT_TRUE(TimeFormatParser(ZBSubString("%Q")).IsValid(1));
    EXPECT_FALSE(TimeFormatParser(ZBSubString("%Q")).IsValid(0));
    EXPECT_TRUE(TimeFormatParser(ZBSubString("%H:%M")).IsValid(0));
    EXPECT_FALSE(TimeFormatParser(ZBSubString("%#")).IsValid(1));
}

TEST_F(TimeFormatParserTest, TextValidityAndFieldSpans) {
    TimeFormatParser parser{ZBSubString("%H:%M:%S%3u")};
    EXPECT_TRUE(parser.IsTextValid(ZBSubString("12:30:45.123")));
    EXPECT_TRUE(parser.IsTextValid(ZBSubString("00:00:00.000")));
    EXPECT_FALSE(TimeFormatParser(ZBSubString("%H:%M")).IsTextValid(ZBSubString("12-30")));
    EXPECT_FALSE(TimeFormatParser(ZBSubString("%H:%M")).IsTextValid(ZBSubString("")));

    int32_t start = -1;
    int32_t end = -1;
    int32_t field = -1;
    // Literals count as fields, so the six fields are numbered 0 to 5 and index 10 falls in the
    // fraction, number 5. The end is exclusive: the digits 123 stand at 9 to 11 and the end is 12.
    EXPECT_TRUE(parser.GetFieldStartEnd(ZBSubString("12:30:45.123"), 10, &start, &end, &field));
    EXPECT_EQ(start, 9) << "the decimal point is left out";
    EXPECT_EQ(end, 12);
    EXPECT_EQ(field, 5);
    EXPECT_TRUE(parser.GetFieldStartEnd(ZBSubString("12:30:45.123"), 3, &start, &end, &field));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(field, 2);
    // When the index lies past the text, the call still succeeds, so a caller has to compare field
    // with the number of fields.
    EXPECT_TRUE(parser.GetFieldStartEnd(ZBSubString("12:30"), 40, &start, &end, &field));
    EXPECT_EQ(field, 6) << "no field holds the index: the number walked";
}

TEST_F(TimeFormatParserTest, LocaleFormatsOfTheLocaleCodes) {
    struct {
        char const* code;
        char const* format;
    } const cases[] = {
        {"%2X", "%H:%M:%S%2u"},    {"%X", "%H:%M:%S"},          {"%#x", "%#m/%#d/%Y"},
        {"%2x", "%A, %B %d, %Y"}, {"%1x", "%a, %b %d, %Y"},    {"%c", "%H:%M:%S %m/%d/%Y"},
        {"%#3c", "%#H:%M:%S%3u %#m/%#d/%Y"},
    };
    // The modifiers are handed on to the simple codes. A # reaches hour, month and day but not
    // minutes, seconds or year, and in %#3c the 3 gives the time part three decimals.
    for (auto const& c : cases) {
        TimeFormatParser parser{ZBSubString(c.code)};
        parser.Restart();
        TextBuf out;
        EXPECT_EQ(parser.GetOSTimeFormat(&out), 0) << c.code;
        EXPECT_EQ(Str(out), c.format) << c.code;
    }
    TimeFormatParser other{ZBSubString("%H")};
    other.Restart();
    TextBuf out;
    // Just the codes c, x and X have a locale format; %H is refused and reported.
    EXPECT_EQ(other.GetOSTimeFormat(&out), -153);
    EXPECT_TRUE(m_reports.contains("GetOSTimeFormat bad Arg"));
    GetLocaleTimeInfo()->DisposeLocaleTime();
    TimeFormatParser noLocale{ZBSubString("%X")};
    noLocale.Restart();
    out.Assign("old");
    EXPECT_EQ(noLocale.GetOSTimeFormat(&out), -153);
    // On failure the buffer is emptied, so callers cannot count on keeping its old content.
    EXPECT_EQ(out.Length(), 0);
}

TEST_F(TimeFormatParserTest, LocaleFormatsThatNestOrFailAreRefused) {
    LocaleTimeRec* const record = GetLocaleTimeInfo()->Record();
    // The length is passed apart from the text and has to match it: "%H %x" has 5 bytes. A time
    // format that holds a locale code itself is refused, since following it might never end.
    ASSERT_EQ(LStrFromPtr(&record->timeFormat, 5, "%H %x"), 0);
    ASSERT_EQ(LStrFromPtr(&record->dateFormat, 4, "%d%#"), 0);
    struct {
        char const* code;
        char const* report;
        char const* placeholder;
    } const cases[] = {
        {"%X", "Infinite Loop seems likely.", "Local Time"},
        {"%x", "Invalid tfp", "Local Date"},
    };
    for (auto const& c : cases) {
        // Old reports are cleared so that each row proves its own message.
        m_reports.clear();
        TimeFormatParser parser{ZBSubString(c.code)};
        parser.Restart();
        TextBuf out;
        out.Assign("old");
        EXPECT_EQ(parser.GetOSTimeFormat(&out), -153) << c.code;
        EXPECT_EQ(out.Length(), 0) << c.code;
        EXPECT_TRUE(m_reports.contains(c.report)) << c.code;
        // The placeholder does not fail with the format. It falls back to a fixed name such as
        // "Local Time".
        EXPECT_EQ(FieldPlaceholderText(parser, &out, 0), 0);
        EXPECT_EQ(Str(out), c.placeholder);
    }
    // A "%" in a literal of the locale format stays literal in the copy.
    ASSERT_EQ(LStrFromPtr(&record->timeFormat, 7, "%H%%h%M"), 0);
    TimeFormatParser parser{ZBSubString("%X")};
    parser.Restart();
    TextBuf out;
    EXPECT_EQ(parser.GetOSTimeFormat(&out), 0);
    EXPECT_EQ(Str(out), "%H%%h%M");
}

TEST_F(TimeFormatParserTest, Placeholders) {
    struct {
        char const* format;
        char const* placeholder;
    } const cases[] = {
        {"%a", "SWkNm"}, {"%A", "LWkNm"}, {"%b", "SMnNm"},  {"%B", "LMnNm"}, {"%d", "DD"},
        {"%H", "00"},    {"%I", "00"},    {"%j", "00"},     {"%m", "MM"},    {"%M", "00"},
        {"%S", "00"},    {"%U", "00"},    {"%w", "0"},      {"%W", "00"},    {"%y", "YY"},
        {"%Y", "YYYY"},  {"%Z", "###"},   {"%p", "PM"},     {"%3u", ".000"}, {"%u", ""},
        {"%z", "00:00:00"}, {"%%", ""},   {"%2X", "00:00:00.00"},           {"%x", "MM/DD/YYYY"},
        {"%c", "00:00:00 MM/DD/YYYY"},    {"%2x", "LWkNm, LMnNm DD, YYYY"},
    };
    // A locale code takes the placeholders of the fields in its format, so %x gives "MM/DD/YYYY"
    // with the separators kept. A %u without digits has no text at all, not even a decimal point.
    for (auto const& c : cases) {
        TimeFormatParser parser{ZBSubString(c.format)};
        parser.Restart();
        TextBuf out;
        out.Assign("x");
        EXPECT_EQ(FieldPlaceholderText(parser, &out, 0), 0) << c.format;
        EXPECT_EQ(Str(out), c.placeholder) << c.format;
    }
    TimeFormatParser parser{ZBSubString("%d")};
    parser.Restart();
    TextBuf out;
    out.Assign("<");
    // With 1 as the last argument the placeholder is added to the buffer; with 0 it replaces the
    // content.
    EXPECT_EQ(FieldPlaceholderText(parser, &out, 1), 0);
    EXPECT_EQ(Str(out), "<DD");
    EXPECT_EQ(FieldPlaceholderText(parser, nullptr, 0), 1);
    EXPECT_TRUE(m_reports.contains("Bad arg"));

    // The locale record must be gone before these scans, because the fixed names appear just when
    // no locale format can be had.
    GetLocaleTimeInfo()->DisposeLocaleTime();
    for (auto const& [code, text] : {std::pair{"%c", "Local Time & Date"}, std::pair{"%x", "Local Date"},
                                     std::pair{"%X", "Local Time"}}) {
        TimeFormatParser locale{ZBSubString(code)};
        locale.Restart();
        EXPECT_EQ(FieldPlaceholderText(locale, &out, 0), 0);
        EXPECT_EQ(Str(out), text);
    }
}

TEST_F(TimeFormatParserTest, LocaleCodesReadAWholeTimeUnderTheLocaleFormat) {
    // From the zero time stamp (1904-01-01 00:00 UTC) in local time.
    Scan s = ScanFirst("%2X", "01:02:03.50 and more");
    EXPECT_EQ(s.result, 0);
    // One hour, two minutes and 3.5 seconds: 3600 + 120 + 3.5.
    EXPECT_EQ(s.value, 3723.5);
    EXPECT_EQ(s.rest, " and more");
    s = ScanFirst("%x", "03/05/1905 x");
    EXPECT_EQ(s.result, 0);
    // 1904 is a leap year with 366 days, and March 5 comes 31 + 28 + 4 = 63 days after January 1.
    EXPECT_EQ(s.value, (366 + 63) * 86400.0);
    EXPECT_EQ(s.rest, " x");
    s = ScanFirst("%c", "10:00:00 01/02/1904");
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.value, 86400.0 + 36000);
    SetZone("EST5");
    // A time without a date keeps the local date of the zero time stamp. Five hours west of UTC
    // that is still December 31, 1903, and midnight of that day is 05:00 UTC, one day before the
    // zero stamp plus five hours.
    EXPECT_EQ(ScanFirst("%X", "00:00:00").value, 5 * 3600.0 - 86400);

    // Text that does not read gives the field's own code, or its placeholder.
    EXPECT_EQ(ScanFirst("%x", "!bad").result, -151);
    EXPECT_EQ(ScanFirst("%X", "noon").result, -151);
    // Placeholders read under the locale format leave the zero time stamp.
    s = ScanFirst("%x", "MM/DD/YYYY rest");
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.rest, " rest");
}

TEST_F(TimeFormatParserTest, LocaleCodesWithoutALocaleFormat) {
    GetLocaleTimeInfo()->DisposeLocaleTime();
    // Each locale code has its own failure when there is no format to read with.
    EXPECT_EQ(ScanFirst("%c", "12:00").result, -150);
    EXPECT_EQ(ScanFirst("%X", "12:00").result, -149);
    EXPECT_EQ(ScanFirst("%x", "12:00").result, -151);
    // The fixed name is still recognized as a placeholder and consumed, so the text after it can
    // be read.
    Scan const s = ScanFirst("%X", "Local Time rest");
    EXPECT_EQ(s.result, 154);
    EXPECT_EQ(s.rest, " rest");
}

TEST_F(TimeFormatParserTest, ZoneOffsetsReadAsRelativeTimes) {
    struct Case {
        char const* text;
        int32_t result;
        double value;
        char const* rest;
    } const cases[] = {
        {"-01:00:00 x", 0, -3600, " x"},
        {"+05:30:00", 0, 19800, ""},
        {"1:2:3", 0, 3723, ""},
        {"00:00:00", 0, 0, ""},
        {"x", -130, 0, "x"},
        {"01:", -130, 3600, ""},
    };
    // An offset is read as hours, minutes and seconds: +05:30:00 is 5 * 3600 + 30 * 60 = 19800.
    // Here value is written even on failure: "x" leaves 0, and "01:" leaves the 3600 of the hour
    // that was read before the minutes failed.
    for (auto const& c : cases) {
        Scan const s = ScanFirst("%z", c.text);
        EXPECT_EQ(s.result, c.result) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
        EXPECT_EQ(s.rest, c.rest) << c.text;
    }
    TimeFormatParser offset{ZBSubString("%z")};
    EXPECT_FALSE(offset.IsTextValid(ZBSubString("later")));
    EXPECT_TRUE(offset.IsTextValid(ZBSubString("02:00:00")));
}

TEST_F(TimeFormatParserTest, BadArguments) {
    TimeFormatParser parser{ZBSubString("%H")};
    parser.Restart();
    unsigned char const text[] = "1";
    unsigned char const* p = text;
    unsigned char code;
    double value;
    // Each pointer is null in turn, with the others good, so that every one of the four checks is
    // proved.
    EXPECT_EQ(parser.IterText(nullptr, text + 1, &code, &value), -10);
    EXPECT_EQ(parser.IterText(&p, nullptr, &code, &value), -10);
    EXPECT_EQ(parser.IterText(&p, text + 1, nullptr, &value), -10);
    EXPECT_EQ(parser.IterText(&p, text + 1, &code, nullptr), -10);
    EXPECT_TRUE(m_reports.contains("Bad Arg"));
}

TEST(TimeFormatHelpers, ReadDigitsAndDecimals) {
    auto digits = [](char const* text, int32_t max, double* v) {
        auto const* p = reinterpret_cast<unsigned char const*>(text);
        bool const ok = ReadDigits(&p, p + std::strlen(text), max, v);
        return std::pair{ok, std::string(reinterpret_cast<char const*>(p))};
    };
    double v = -1;
    EXPECT_EQ(digits("  123x", 2, &v), (std::pair{true, std::string("3x")}));
    EXPECT_EQ(v, 12);
    // White space is skipped even when no digit follows, so a failed read can still move the
    // pointer.
    EXPECT_EQ(digits("  x", 2, &v), (std::pair{false, std::string("x")}));
    // A maximum of -1 means no limit, while 0 reads nothing and fails.
    EXPECT_EQ(digits("1234567", -1, &v), (std::pair{true, std::string("")}));
    EXPECT_EQ(v, 1234567);
    EXPECT_EQ(digits("12", 0, &v), (std::pair{false, std::string("12")}));

    auto decimal = [](char const* text, double* out) {
        auto const* p = reinterpret_cast<unsigned char const*>(text);
        return ReadDecimal(&p, p + std::strlen(text), out);
    };
    EXPECT_TRUE(decimal("12.5", &v));
    EXPECT_EQ(v, 12.5);
    EXPECT_TRUE(decimal(".25", &v));
    EXPECT_EQ(v, 0.25);
    EXPECT_TRUE(decimal(" ", &v)) << "white space alone is movement";
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(decimal("", &v));
    EXPECT_FALSE(decimal("x", &v));
    // Far more digits than a double can hold must neither overflow nor spoil the value.
    std::string const many = "0." + std::string(400, '3');
    EXPECT_TRUE(decimal(many.c_str(), &v));
    EXPECT_DOUBLE_EQ(v, 1.0 / 3);
    EXPECT_TRUE(decimal("0.000000000000000000000123", &v)) << "leading zeros are no significant digits";
    EXPECT_DOUBLE_EQ(v, 1.23e-22);

    double pinned = 25;
    // Both limits are allowed values: 25 becomes 23, and -1 becomes 0.
    EXPECT_TRUE(PinDouble(&pinned, 0, 23));
    EXPECT_EQ(pinned, 23);
    pinned = -1;
    EXPECT_TRUE(PinDouble(&pinned, 0, 23));
    EXPECT_EQ(pinned, 0);
}

TEST_F(TimeFormatParserTest, FractionDigits) {
    struct {
        double fraction;
        int32_t digits;
        int32_t minDigits;
        char const* text;
    } const cases[] = {
        {0.25, 2, 0, ".25"},          {0.25, 3, 0, ".250"},     {0.12345, 2, 15, ".12"},
        {0.999999, 3, 3, ".999"},     {0.9996, 3, 0, ".999"},   {0.5, 0, 0, ""},
        {1e-20, 3, 15, ".000"},
    };
    // Digits are cut off and not rounded: 0.9996 with three digits gives .999, so the fraction
    // never carries into the seconds. A very small value such as 1e-20 gives plain zeros and no
    // exponent.
    for (auto const& c : cases) {
        TextBuf out;
        out.Assign("x");
        EXPECT_EQ(FractionDigitsText(&out, c.digits, 0, c.minDigits, c.fraction), 0) << c.fraction;
        EXPECT_EQ(Str(out), c.text) << c.fraction << " " << c.digits;
    }
    TextBuf out;
    // At most 63 digits: the exact value of 0.1 and zeros.
    EXPECT_EQ(FractionDigitsText(&out, 70, 0, 0, 0.1), 0);
    EXPECT_EQ(Str(out), ".1000000000000000055511151231257827021181583404541015625" + std::string(8, '0'));
    // The whole part is dropped, so 1.5 gives just its half.
    EXPECT_EQ(FractionDigitsText(&out, 1, 0, 0, 1.5), 0);
    EXPECT_EQ(Str(out), ".5");
    // A negative fraction comes out as zeros. The 1 adds it to the ".5" already there, which gives
    // ".5.00".
    EXPECT_EQ(FractionDigitsText(&out, 2, 1, 0, -0.5), 0);
    EXPECT_EQ(Str(out), ".5.00");
    EXPECT_TRUE(m_reports.contains("Bad fractions"));
}

}  // namespace ZB_FILE_LOCAL
