/*
 * Checks the conversion of seconds to text and back under a format of week, day, hour, minute,
 * second and fraction units. Write wraps RelTimeToText for the success cases; the failure and
 * append cases call it directly to see the result code and the text left behind. Reading goes
 * through TextToRelTime, where the value, the result and the moved offset are all compared.
 */
#include "manager/format/RelTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/FormatTestSupport.h"

namespace ZB_FILE_LOCAL {

using RelTimeText = FormatTest;

std::string Write(double value, char const* format, int32_t minDigits = 0) {
    char storage[256] = "";
    ZBSubString out(sizeof storage, storage);
    // The view has the capacity of storage, and resizing to 0 makes it start as an empty text that
    // can still grow.
    out.Resize(0);
    ZBSubString f(format);
    EXPECT_EQ(RelTimeToText(value, &f, minDigits, &out, 0), 0) << format;
    return std::string(reinterpret_cast<char*>(out.Text()), size_t(out.Length()));
}

TEST_F(RelTimeText, WritesUnitsFromTheLargest) {
    // Each unit takes what the larger ones in the format leave, and the largest takes the whole
    // amount: 90061 is "01 01:01" with days but 25 hours without. Smaller amounts are dropped, not
    // rounded, so 90 seconds give one minute. The "#" removes the leading zero.
    struct Case {
        double value;
        char const* format;
        char const* text;
    } const cases[] = {
        {3725.5, "%H:%M:%S%2u", "01:02:05.50"},
        {90, "%M", "01"},
        {-61, "%M:%S", "-01:01"},
        {5, "%#S", "5"},
        {90061, "%D %H:%M", "01 01:01"},
        {59.999, "%S", "59"},
        {0, "%H:%M:%S", "00:00:00"},
        {-18000, "%H:%M:%S", "-05:00:00"},
        {90061, "%H:%M", "25:01"},
        {694861, "%W %D %H:%M:%S", "01 01 01:01:01"},
        {1.25, "%S%1u %S", "01.2 01"},
        {0.5, "%u", ""},
        {-0.25, "%S%2u", "-00.25"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Write(c.value, c.format), c.text) << c.format;
}

TEST_F(RelTimeText, FractionsRoundAtTheLongerPrecision) {
    EXPECT_EQ(Write(0.256, "%S%2u"), "00.26");
    EXPECT_EQ(Write(0.256, "%S%2u", 1), "00.26");
    // Rounding happens at 3 digits, giving 0.255, and the text is then cut to 2: "25", not "26".
    EXPECT_EQ(Write(0.2549, "%S%2u", 3), "00.25");
    // Rounding never carries into the seconds, so this stays at 59.99 and does not become 60.
    EXPECT_EQ(Write(59.9999, "%S%2u"), "59.99");
}

TEST_F(RelTimeText, WriteFailures) {
    TextBuf out;
    ZBSubString broken("%S%#");
    EXPECT_EQ(RelTimeToText(5, &broken, 0, &out, 0), 1);
    // The seconds written before the broken directive stay in the output.
    EXPECT_EQ(Str(out), "05");
    char small[3] = "";
    // Three bytes cannot hold the five characters of "01:00".
    ZBSubString tight(int32_t(sizeof small), small);
    ZBSubString f("%H:%M");
    EXPECT_NE(RelTimeToText(3600, &f, 0, &tight, 0), 0);
    EXPECT_EQ(RelTimeToText(1, nullptr, 0, &out, 0), 1);
}

TEST_F(RelTimeText, AppendKeepsTheText) {
    char storage[64] = "";
    ZBSubString out(sizeof storage, storage);
    out.Assign("t=");
    ZBSubString f("%S");
    // The final 1 selects appending; the other cases pass 0 and replace the text.
    EXPECT_EQ(RelTimeToText(7, &f, 0, &out, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Text()), size_t(out.Length())), "t=07");
}

TEST_F(RelTimeText, ReadsRelativeTimes) {
    // The sign covers the whole time, so "-1:30" is -(60 + 30). Signs may repeat with spaces
    // between them, and a missing fraction counts as zero. One week and two days are 604800 +
    // 172800 = 777600.
    struct Case {
        char const* format;
        char const* text;
        double value;
        int32_t result;
    } const cases[] = {
        {"%M:%S", "-1:30", -90, 0},
        {"%H:%M:%S%1u", "1:30:15.5", 5415.5, 0},
        {"%M:%S%3u", "2:03", 123, 0},
        {"%S", "x", 0, 1},
        {"%S", " + -  7", -7, 0},
        {"%W %D", "1 2", 777600, 0},
        // A failed read still stores the units read before it.
        {"%H:%M:%S", "2:05:xx", 7500, 1},
        {"%H%#", "2", 7200, 1},
    };
    for (auto const& c : cases) {
        ZBSubString f(c.format);
        ZBSubString t(c.text);
        // Starts at -1 so that the row for "x" shows that a failed read stores 0.
        double v = -1;
        int32_t offset = 0;
        EXPECT_EQ(TextToRelTime(&f, &t, &offset, &v), c.result) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    ZBSubString f("%S");
    ZBSubString inf("-inf");
    double v = 0;
    int32_t offset = 0;
    EXPECT_EQ(TextToRelTime(&f, &inf, &offset, &v), 0);
    EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(offset, 4);
    ZBSubString nan("NaN rest");
    offset = 0;
    EXPECT_EQ(TextToRelTime(&f, &nan, &offset, &v), 0);
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(offset, 3);
    ZBSubString t("ab12");
    // Reading begins at the offset, past "ab", and a null value pointer still lets the offset
    // advance.
    offset = 2;
    EXPECT_EQ(TextToRelTime(&f, &t, &offset, nullptr), 0);
    EXPECT_EQ(offset, 4);
}

}  // namespace ZB_FILE_LOCAL
