#include "manager/format/AbsTimeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "TimeTextTestSupport.h"
#include "manager/text/StringLStr.h"

namespace ZB_FILE_LOCAL {

class AbsTimeTextTest : public TimeTextTest {
protected:
    // The time of fields in UTC, or in local time.
    static ATime128 At(int year, int month, int day, int hour, int minute, int second, double fraction = 0,
                       int utc = 1) {
        struct tm f = {};
        f.tm_year = year - 1900;
        f.tm_mon = month - 1;
        f.tm_mday = day;
        f.tm_hour = hour;
        f.tm_min = minute;
        f.tm_sec = second;
        f.tm_isdst = -1;
        ATime128 t;
        DateFieldsAndFractionToATime128(f, fraction, &t, utc);
        return t;
    }
    static struct tm Fields(ATime128 const& t) {
        struct tm f = {};
        uint64_t fraction = 0;
        ATime128ToDateFields(t, &f, &fraction, 1);
        return f;
    }
    static int32_t Read(char const* format, char const* text, ATime128* t, int32_t* offset = nullptr) {
        ZBSubString f(format);
        ZBSubString s(text);
        int32_t start = 0;
        return TextToAbsTime(&f, &s, offset ? offset : &start, t, 1);
    }
    static std::string Write(char const* format, ATime128 const& t, int32_t minDigits = 0, uint8_t utc = 1) {
        ZBSubString f(format);
        TextBuf out;
        EXPECT_EQ(AbsTimeToText(&f, &t, &out, 0, minDigits, utc), 0) << format;
        return Str(out);
    }
};

// --- writing ---------------------------------------------------------------

TEST_F(AbsTimeTextTest, WritesEveryCode) {
    ATime128 const t = At(2024, 3, 5, 7, 8, 9, 0.25);
    struct Case {
        char const* format;
        char const* text;
    } const cases[] = {
        {"%#d/%#m/%Y %I:%M %p", "5/3/2024 07:08 AM"},
        {"%H:%M:%S%3u", "07:08:09.250"},
        {"%a %A %b %B", "Tue Tuesday Mar March"},
        {"%d %j %w %y %%", "05 065 2 24 %"},
        {"%#j %#y %#S %#H", "65 24 9 7"},
        {"%U %W", "09 10"},
        {"%S%u|%S%1u", "09.|09.2"},
        {"%Z %z", "UTC 00:00:00"},
        {"100%% at %H", "100% at 07"},
        // After a 24-hour field the designator comes from the (empty) second pair.
        {"%H %p", "07 "},
        {"%I %p", "07 AM"},
        {"%D", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Write(c.format, t), c.text) << c.format;
    EXPECT_EQ(Write("%I %p %#H", At(2024, 3, 5, 0, 0, 0)), "12 AM 0");
    EXPECT_EQ(Write("%p", At(2024, 3, 5, 12, 0, 0)), "PM");
}

TEST_F(AbsTimeTextTest, FractionsAreCutToTheFieldsDigits) {
    struct Case {
        double fraction;
        char const* format;
        int32_t minDigits;
        char const* text;
    } const cases[] = {
        {0.24, "%1u", 0, ".2"},
        {0.2599, "%2u", 0, ".25"},
        {0.2599, "%2u", 6, ".25"},
        {0.25010, "%3u", 0, ".250"},
        {0.1, "%1u", 0, ".1"},
        {0.2599, "%2u", 20, ".25"},
        {0.9999, "%S%3u", 0, "09.999"},
        {0.9999, "%S%3u", 8, "09.999"},
        {0.5, "%6u", 0, ".500000"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(Write(c.format, At(2024, 3, 5, 7, 8, 9, c.fraction), c.minDigits), c.text)
            << c.fraction << " " << c.format << " " << c.minDigits;
    }
    // Very long fields are written with at most 63 digits.
    EXPECT_EQ(Write("%70u", At(2024, 3, 5, 7, 8, 9, 0.5)), "." + std::string("5") + std::string(62, '0'));
}

TEST_F(AbsTimeTextTest, TimesOutsideTheParsedRangeShowPlaceholders) {
    ATime128 const early = At(1500, 6, 1, 10, 0, 0);
    EXPECT_EQ(Write("%d/%m/%Y", early), "DD/MM/YYYY");
    EXPECT_EQ(Write("%H:%M %p %2u", early), "00:00 PM .00");
    EXPECT_EQ(Write("%a %B %Z", early), "SWkNm LMnNm ###");
    EXPECT_EQ(Write("%d", ATime128(kMaxParsedTime.WholeSeconds() + 1, 0)), "DD");
    EXPECT_EQ(Write("%Y", kMinParsedTime), "1600");
    EXPECT_EQ(Write("%Y", kMaxParsedTime), "3001");
}

TEST_F(AbsTimeTextTest, LocalZoneNameAndOffset) {
    SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(Write("%H %Z %z", At(2024, 1, 15, 12, 0, 0, 0.75), 0, 0), "13 CET 01:00:00");
    EXPECT_EQ(Write("%H %Z %z", At(2024, 7, 15, 12, 0, 0, 0.75), 0, 0), "14 CEST 02:00:00");
    // Beyond 2036 the zone name comes from a year of the same calendar.
    EXPECT_EQ(Write("%Z", At(2050, 7, 15, 12, 0, 0), 0, 0), "CEST");
    SetZone("EST5");
    EXPECT_EQ(Write("%z", At(2024, 7, 15, 12, 0, 0, 0.25), 0, 0), "-05:00:00");
    EXPECT_EQ(Write("%z %Z", At(2024, 7, 15, 12, 0, 0), 0, 1), "00:00:00 UTC");
}

TEST_F(AbsTimeTextTest, WriteResults) {
    ATime128 const t = At(2024, 3, 5, 7, 8, 9);
    ZBSubString format("%H:%M");
    TextBuf out;
    out.Assign("at ");
    EXPECT_EQ(AbsTimeToText(&format, &t, &out, 1, 0, 1), 0);
    EXPECT_EQ(Str(out), "at 07:08");

    ZBSubString locale("%H %c");
    EXPECT_EQ(AbsTimeToText(&locale, &t, &out, 0, 0, 1), 0);
    EXPECT_EQ(Str(out), "07 ");
    EXPECT_TRUE(m_reports.contains("Call GetExpandedTimeFormat before calling AbsTimeToText"));

    ZBSubString broken("%H%#");
    EXPECT_EQ(AbsTimeToText(&broken, &t, &out, 0, 0, 1), 1);
    EXPECT_EQ(Str(out), "07");

    char small[4] = "";
    ZBSubString tight(int32_t(sizeof small), small);
    ZBSubString longer("%Y-%m-%d");
    EXPECT_NE(AbsTimeToText(&longer, &t, &tight, 0, 0, 1), 0);
    EXPECT_EQ(AbsTimeToText(nullptr, &t, &out, 0, 0, 1), 1);
    EXPECT_EQ(AbsTimeToText(&format, nullptr, &out, 0, 0, 1), 1);
    EXPECT_EQ(AbsTimeToText(&format, &t, nullptr, 0, 0, 1), 1);
}

// --- reading ---------------------------------------------------------------

TEST_F(AbsTimeTextTest, DesignatorsAndHours) {
    struct Case {
        char const* format;
        char const* text;
        int hour;
        int minute;
    } const cases[] = {
        {"%I:%M %p", "12:30 AM", 0, 30},
        {"%I:%M %p", "1:05 PM", 13, 5},
        {"%I:%M %p", "12:10 PM", 12, 10},
        {"%I:%M %p", "11:59 pm", 23, 59},
        {"%H %p", "23 PM", 23, 0},
        {"%H %p", "13 AM", 13, 0},
    };
    for (auto const& c : cases) {
        ATime128 t = At(2024, 3, 5, 7, 0, 9);
        EXPECT_EQ(Read(c.format, c.text, &t), 0) << c.text;
        struct tm f = Fields(t);
        EXPECT_EQ(f.tm_hour, c.hour) << c.text;
        EXPECT_EQ(f.tm_min, c.minute) << c.text;
    }
}

TEST_F(AbsTimeTextTest, DateKeepsTheTimeOfDay) {
    ATime128 t = At(2020, 1, 1, 14, 15, 16);
    EXPECT_EQ(Read("%m/%d/%Y", "12/25/2023", &t), 0);
    struct tm f = Fields(t);
    EXPECT_EQ(f.tm_year, 123);
    EXPECT_EQ(f.tm_mon, 11);
    EXPECT_EQ(f.tm_mday, 25);
    EXPECT_EQ(f.tm_hour, 14);
    EXPECT_EQ(f.tm_min, 15);
}

TEST_F(AbsTimeTextTest, TwoDigitYearWindow) {
    struct Case {
        char const* text;
        int year;
    } const cases[] = {{"99", 1999}, {"05", 2005}, {"37", 2037}, {"38", 1938}, {"1850", 1850}};
    for (auto const& c : cases) {
        ATime128 t = At(2020, 6, 1, 0, 0, 0);
        EXPECT_EQ(Read("%y", c.text, &t), 0) << c.text;
        EXPECT_EQ(Fields(t).tm_year + 1900, c.year) << c.text;
    }
}

TEST_F(AbsTimeTextTest, NamesDaysOfTheYearAndFractions) {
    ATime128 t = At(2023, 1, 1, 8, 0, 0);
    EXPECT_EQ(Read("%B %d, %Y", "march 5, 2024", &t), 0);
    EXPECT_TRUE(t == At(2024, 3, 5, 8, 0, 0));

    t = At(2024, 1, 1, 8, 0, 0);
    EXPECT_EQ(Read("%j", "65", &t), 0);
    EXPECT_TRUE(t == At(2024, 3, 5, 8, 0, 0));
    // A day of the year after the month or day is not applied.
    t = At(2024, 1, 1, 8, 0, 0);
    EXPECT_EQ(Read("%m %j", "2 65", &t), 0);
    EXPECT_TRUE(t == At(2024, 2, 1, 8, 0, 0));

    t = At(2024, 1, 1, 8, 0, 0);
    EXPECT_EQ(Read("%S%3u", "07.5", &t), 0);
    EXPECT_TRUE(t == At(2024, 1, 1, 8, 0, 7, 0.5));
}

TEST_F(AbsTimeTextTest, OffsetsAndUnappliedFields) {
    ATime128 t = At(2024, 1, 1, 8, 0, 0);
    int32_t offset = 3;
    EXPECT_EQ(Read("%H:%M", "at 10:20 and", &t, &offset), 0);
    EXPECT_EQ(offset, 8);
    EXPECT_TRUE(t == At(2024, 1, 1, 10, 20, 0));

    // Placeholders read, but set nothing.
    ATime128 const before = t;
    offset = 0;
    EXPECT_EQ(Read("%d/%m/%Y", "DD/MM/YYYY", &t, &offset), 0);
    EXPECT_EQ(offset, 10);
    EXPECT_TRUE(t == before);

    // An unexpanded locale code reads its text but changes nothing.
    offset = 0;
    EXPECT_EQ(Read("%X", "10:20:30", &t, &offset), 0);
    EXPECT_EQ(offset, 8);
    EXPECT_TRUE(t == before);

    // Zone fields are read but not applied.
    offset = 0;
    EXPECT_EQ(Read("%H %z %Z", "11 -05:00:00 EST", &t, &offset), 0);
    EXPECT_EQ(offset, 16);
    EXPECT_TRUE(t == At(2024, 1, 1, 11, 20, 0));
}

// A locale date is read whole, as its time in seconds (a number beyond the
// 32-bit integers), and changes nothing.
TEST_F(AbsTimeTextTest, LocaleDatesAreReadButNotApplied) {
    GetLocaleTimeInfo()->InitLocaleTime();
    for (char const* text : {"06/01/2031", "12/31/2099 and more"}) {
        ATime128 t = At(2020, 6, 1, 0, 0, 0);
        ATime128 const before = t;
        int32_t offset = 0;
        EXPECT_EQ(Read("%x", text, &t, &offset), 0) << text;
        EXPECT_EQ(offset, 10) << text;
        EXPECT_TRUE(t == before) << text;
    }
}

TEST_F(AbsTimeTextTest, FailureLeavesTheTime) {
    ATime128 t = At(2020, 6, 1, 0, 0, 0);
    ATime128 const before = t;
    int32_t offset = 0;
    EXPECT_EQ(Read("%m/%d/%Y", "xx", &t, &offset), 1);
    EXPECT_TRUE(t == before);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(Read("%H%#", "10", &t), 1);
    EXPECT_TRUE(t == before);
    offset = 5;
    EXPECT_EQ(Read("%H", "10", &t, &offset), 1);
    EXPECT_TRUE(t == before);
}

// --- date records and the exported reader ----------------------------------

TEST_F(AbsTimeTextTest, ClearAndMergeDateFields) {
    struct tm parsed;
    ClearDateFields(&parsed);
    EXPECT_EQ(parsed.tm_sec, -1);
    EXPECT_EQ(parsed.tm_isdst, -1);
    struct tm target = Fields(At(2024, 3, 5, 7, 8, 9));
    struct tm const original = target;
    EXPECT_FALSE(MergeDateFields(&target, parsed));
    EXPECT_EQ(std::memcmp(&target, &original, sizeof target), 0);
    parsed.tm_hour = 0;
    parsed.tm_year = 99;
    EXPECT_TRUE(MergeDateFields(&target, parsed));
    EXPECT_EQ(target.tm_hour, 0);
    EXPECT_EQ(target.tm_year, 99);
    EXPECT_EQ(target.tm_min, 8);
}

TEST_F(AbsTimeTextTest, FromQantoExpandsThenReads) {
    struct Case {
        char const* format;
        char const* text;
        int32_t result;
        int32_t offset;
        int hour;
        int minute;
    } const cases[] = {
        {"%H:%M", "10:20", 0, 5, 10, 20},
        {"%X", "10:20:30", 0, 8, 10, 20},
        {"%2X on %x", "11:22:33.25 on 06/01/2020", 0, 25, 11, 22},
        {"%H%#", "10", 1, 0, 0, 0},
        {"%H", "noon", 1, 0, 0, 0},
    };
    for (auto const& c : cases) {
        LStrHandle format = nullptr;
        LStrHandle text = nullptr;
        ASSERT_EQ(LStrHAppendCStr(&format, c.format), mgNoErr);
        ASSERT_EQ(LStrHAppendCStr(&text, c.text), mgNoErr);
        ATime128 t = At(2020, 6, 1, 0, 0, 0);
        int32_t offset = 0;
        EXPECT_EQ(TextToAbsTimeFromQanto(format, text, &offset, &t), c.result) << c.format;
        EXPECT_EQ(offset, c.offset) << c.format;
        struct tm f = Fields(t);
        EXPECT_EQ(f.tm_hour, c.hour) << c.format;
        EXPECT_EQ(f.tm_min, c.minute) << c.format;
        DSDisposeHandle(reinterpret_cast<UHandle>(format));
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
}

}  // namespace ZB_FILE_LOCAL
