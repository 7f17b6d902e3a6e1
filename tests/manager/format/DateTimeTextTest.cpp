/*
 * Checks the text forms of engine times and the conversion between 64-bit binary fractions and
 * decimal digits. The expected date texts are fixed strings, so the fixture pins the time zone to
 * UTC and Engine builds the input seconds from a UTC date. The fraction tests check formatting and
 * parsing apart, then run one into the other.
 */
#include "manager/format/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "support/CapturedReports.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

// Engine seconds of a UTC date (the tests run with TZ=UTC).
uint32_t Engine(int year, int month, int day, int hour, int minute, int second) {
    // struct tm counts years from 1900 and months from 0, so December 2026 goes in as 126 and 11.
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm reads the fields as UTC, whatever the local zone is; TToStd then changes the Unix
    // seconds in place to the engine's.
    uint32_t secs = uint32_t(timegm(&fields));
    TToStd(&secs);
    return secs;
}

class DateTimeTextTest : public ::testing::Test {
protected:
    // A member, so the zone holds for the whole test body.
    ScopedTimeZone m_zone{"UTC"};
};

TEST_F(DateTimeTextTest, DateAndTimeTexts) {
    uint32_t const t = Engine(2026, 12, 19, 21, 47, 10);
    EXPECT_STREQ(DateCString(t, 0), "12/19/26");
    EXPECT_STREQ(DateCString(t, 1), "Saturday, December 19, 2026");
    EXPECT_STREQ(DateCString(t, 2), "Sat, Dec 19, 2026");
    // A mode above the range acts like 2 and a negative one like 0.
    EXPECT_STREQ(DateCString(t, 7), "Sat, Dec 19, 2026");
    EXPECT_STREQ(DateCString(t, -3), "12/19/26");
    EXPECT_STREQ(TimeCString(t, 1), "09:47:10 PM");
    EXPECT_STREQ(TimeCString(t, 0), "09:47 PM");
    EXPECT_STREQ(ASCIITime(t), "Sat, Dec 19, 2026 09:47:10 PM");
}

TEST_F(DateTimeTextTest, InvalidModeLeavesTheBuffer) {
    CapturedReports reports;
    char buffer[128] = "unchanged";
    // Unlike DateCString above, this function refuses mode 3 and reports it, leaving the buffer
    // alone.
    EXPECT_EQ(FormatDateCString(0, 3, buffer), buffer);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_TRUE(reports.contains("Invalid mode"));
}

TEST_F(DateTimeTextTest, TimeStampInsertsMillisecondsBeforeTheDesignator) {
    char buffer[kTimeStampSize];
    // With no zero byte in the buffer, the text ends correctly only if the terminator is written.
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t const t = Engine(2026, 12, 19, 9, 47, 10);
    EXPECT_STREQ(FormatTimeStamp(MilliTimeStamp{t, 123}, buffer), "12/19/26 09:47:10.123 AM");
    // 1000 ms carries into the next second instead of showing four digits.
    EXPECT_STREQ(FormatTimeStamp(MilliTimeStamp{t, 1000}, buffer), "12/19/26 09:47:11.000 AM");
    EXPECT_STREQ(FormatTimeStamp(MilliTimeStamp{t, 7}, buffer), "12/19/26 09:47:10.007 AM");
}

TEST_F(DateTimeTextTest, FractionToDecimalText) {
    char storage[64] = "";
    // The fraction counts units of 2^-64, so 1 << 63 is 0.5 and 1 << 62 is 0.25. It is passed as
    // its high and low 32 bits.
    struct Case {
        uint64_t fraction;
        int32_t digits;
        char const* text;
    } const cases[] = {
        {uint64_t{1} << 63, 3, "0.500"},
        {0, 2, "0.00"},
        {uint64_t{1} << 62, 2, "0.25"},
        {~uint64_t{0}, 3, "0.999"},  // the rounding addition would overflow
        {uint64_t{1} << 63, 0, "0."},
        {uint64_t(0.1234 * 18446744073709551616.0), 4, "0.1234"},
    };
    for (auto const& c : cases) {
        ZBSubString out(sizeof storage, storage);
        EXPECT_EQ(FractionToDecimalText(uint32_t(c.fraction >> 32), uint32_t(c.fraction), c.digits, &out, 0),
                  mgNoErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Text()), size_t(out.Length())), c.text) << c.text;
    }
    EXPECT_EQ(FractionToDecimalText(0, 0, 3, nullptr, 0), 1);
    char tiny[4] = "";
    ZBSubString small(sizeof tiny, tiny);
    // Thirty digits cannot fit in 4 bytes; the call must fail without storing a part.
    EXPECT_NE(FractionToDecimalText(0, 0, 30, &small, 0), mgNoErr);
    EXPECT_EQ(tiny[0], 0);
}

TEST_F(DateTimeTextTest, ParseDecimalFraction) {
    char const text[] = " .5x";
    char const* cursor = text;
    uint64_t fraction = 0;
    // The leading space is skipped and the cursor ends on the first character after the digits.
    EXPECT_EQ(ParseDecimalFraction(&cursor, text + 4, &fraction), 0);
    EXPECT_EQ(fraction, uint64_t{1} << 63);
    EXPECT_EQ(*cursor, 'x');
    // A digit before the point, or none after it, is refused and the cursor stays where it was.
    char const* const failures[] = {"5.5", ".", " .x", ""};
    for (char const* f : failures) {
        char const* c = f;
        EXPECT_EQ(ParseDecimalFraction(&c, f + std::strlen(f), nullptr), 1) << f;
        EXPECT_EQ(c, f);
    }
    ZBSubString s("12.25!");
    int32_t offset = 2;
    EXPECT_EQ(ParseDecimalFractionAt(s, &offset, &fraction), 0);
    EXPECT_EQ(offset, 5);
    // If the result were above 0.25, the unsigned difference would wrap to a huge number and fail
    // as well.
    EXPECT_LE((uint64_t{1} << 62) - fraction, 1u);  // the digits are summed with truncation
}

TEST_F(DateTimeTextTest, FractionRoundTrip) {
    for (uint64_t f : {uint64_t{0}, uint64_t{123456789} << 20, uint64_t{1} << 40, ~uint64_t{0} >> 1}) {
        char storage[64] = "";
        ZBSubString out(sizeof storage, storage);
        ASSERT_EQ(FractionToDecimalText(uint32_t(f >> 32), uint32_t(f), 19, &out, 0), mgNoErr);
        // Skips the leading 0, since the parser wants the text to start at the point.
        char const* cursor = storage + 1;
        uint64_t back = 0;
        ASSERT_EQ(ParseDecimalFraction(&cursor, storage + out.Length(), &back), 0);
        uint64_t const diff = back > f ? back - f : f - back;
        // The 19th digit is worth about 1.8 units of 2^-64, so the way back is close but not
        // exact.
        EXPECT_LT(diff, uint64_t{100}) << f;
    }
}

}  // namespace ZB_FILE_LOCAL
