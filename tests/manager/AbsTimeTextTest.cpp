/*
 * The tests read text into a time that already holds a value, split the result into calendar
 * fields and compare those. The fixture puts the process into the UTC zone, so the results do not
 * depend on the machine. At builds the starting time, Read parses into it and Fields takes it
 * apart again.
 */
#include "manager/AbsTimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "FormatTestSupport.h"
#include "manager/StringLStr.h"

namespace {


class AbsTimeTextTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        char const* old = std::getenv("TZ");
        // The value is copied because the setenv below may invalidate the pointer from getenv.
        // m_hadTZ tells an unset variable from an empty one, so TearDown can restore either.
        m_oldTZ = old ? old : "";
        m_hadTZ = old != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (m_hadTZ)
            setenv("TZ", m_oldTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FormatTest::TearDown();
    }
    bool m_hadTZ = false;
    std::string m_oldTZ;
    // The time of UTC fields.
    static ATime128 At(int year, int month, int day, int hour, int minute, int second) {
        struct tm f = {};
        // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and
        // 2.
        f.tm_year = year - 1900;
        f.tm_mon = month - 1;
        f.tm_mday = day;
        f.tm_hour = hour;
        f.tm_min = minute;
        f.tm_sec = second;
        ATime128 t;
        DateFieldsToATime128(f, 0, &t, 1);
        return t;
    }
    static struct tm Fields(ATime128 const& t) {
        struct tm f = {};
        uint64_t fraction = 0;
        ATime128ToDateFields(t, &f, &fraction, 1);
        return f;
    }
    // The time is input as well as output: fields the format does not name keep their values.
    // Returns 0 on success and 1 for text that does not fit; the end offset is dropped.
    static int32_t Read(char const* format, char const* text, ATime128* t) {
        ZBSubString f(format);
        ZBSubString s(text);
        int32_t offset = 0;
        return TextToAbsTime(&f, &s, &offset, t, 1);
    }
};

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
        {"%H %p", "23 PM", 23, 0},
    };
    // 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13, while 23 with %H is left at 23 by
    // its PM. That last format names no minute, so the expected 0 is the minute of the starting
    // time.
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
    } const cases[] = {{"99", 1999}, {"05", 2005}, {"37", 2037}, {"38", 1938}};
    // The window turns between 37 and 38: 37 is read as 2037, 38 as 1938.
    for (auto const& c : cases) {
        ATime128 t = At(2020, 6, 1, 0, 0, 0);
        EXPECT_EQ(Read("%y", c.text, &t), 0) << c.text;
        EXPECT_EQ(Fields(t).tm_year + 1900, c.year) << c.text;
    }
}

TEST_F(AbsTimeTextTest, FailureLeavesTheTime) {
    ATime128 t = At(2020, 6, 1, 0, 0, 0);
    ATime128 const before = t;
    EXPECT_EQ(Read("%m/%d/%Y", "xx", &t), 1);
    EXPECT_TRUE(t == before);
}

TEST_F(AbsTimeTextTest, ExpandsSecondsDigitsAndLocaleCodes) {
    TextBuf out;
    EXPECT_EQ(ExpandTimeFormat(ZBSubString("%H:%3S"), &out), 0);
    // A digit count on the seconds is split off into a fraction code of its own.
    EXPECT_EQ(Str(out), "%H:%S%3u");
    EXPECT_EQ(ExpandTimeFormat(ZBSubString("%c"), &out), 0);
    // What %c expands to depends on the locale, so only its disappearance is checked.
    EXPECT_EQ(Str(out).find("%c"), std::string::npos);
    EXPECT_FALSE(Str(out).empty());
}

TEST_F(AbsTimeTextTest, FromQantoExpandsThenReads) {
    LStrHandle format = nullptr;
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrHAppendCStr(&format, "%H:%M"), mgNoErr);
    ASSERT_EQ(LStrHAppendCStr(&text, "10:20"), mgNoErr);
    ATime128 t = At(2020, 6, 1, 0, 0, 0);
    int32_t offset = 0;
    EXPECT_EQ(TextToAbsTimeFromQanto(format, text, &offset, &t), 0);
    // All five characters of 10:20 were read.
    EXPECT_EQ(offset, 5);
    struct tm f = {};
    uint64_t fraction = 0;
    ATime128ToDateFields(t, &f, &fraction, 0);
    EXPECT_EQ(f.tm_hour, 10);
    EXPECT_EQ(f.tm_min, 20);
    DSDisposeHandle(reinterpret_cast<UHandle>(format));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

}  // namespace
