/*
 * Converts relative times in seconds to text and back under a format, and compares both directions
 * with worked values. The writing cases go through Write, which supplies an empty output string
 * and returns a copy of the result; the append and reading cases call the converters directly.
 * Reading takes an offset that is both input and output: it says where to start and comes back
 * behind the text that was used.
 */
#include "manager/RelTimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FormatTestSupport.h"

namespace {

using RelTimeText = FormatTest;

std::string Write(double value, char const* format, int32_t minDigits = 0) {
    char storage[256] = "";
    ZBSubString out(sizeof storage, storage);
    out.Resize(0);
    ZBSubString f(format);
    EXPECT_EQ(RelTimeToText(value, &f, minDigits, &out, 0), 0) << format;
    // The copy is made by length, so it does not rely on a terminating zero.
    return std::string(reinterpret_cast<char*>(out.Text()), size_t(out.Length()));
}

TEST_F(RelTimeText, WritesUnitsFromTheLargest) {
    // 3725.5 is 3600 + 2 * 60 + 5.5. Units missing from the format are dropped, so 90 under %M
    // gives 01, and 59.999 is cut to 59, not rounded up. The sign is written once, in front.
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
    };
    for (auto const& c : cases)
        EXPECT_EQ(Write(c.value, c.format), c.text) << c.format;
}

TEST_F(RelTimeText, AppendKeepsTheText) {
    char storage[64] = "";
    ZBSubString out(sizeof storage, storage);
    out.Assign("t=");
    ZBSubString f("%S");
    EXPECT_EQ(RelTimeToText(7, &f, 0, &out, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Text()), size_t(out.Length())), "t=07");
}

TEST_F(RelTimeText, ReadsRelativeTimes) {
    // The sign covers the whole time: -1:30 is -(60 + 30) = -90. A missing fraction is accepted,
    // as in 2:03.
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
    };
    for (auto const& c : cases) {
        ZBSubString f(c.format);
        ZBSubString t(c.text);
        // Starts at -1, so the 0 expected for the unreadable "x" shows that the value is written
        // on failure too.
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
    ZBSubString t("ab12");
    // Reading starts behind "ab" and ends at 4; the value pointer may be null.
    offset = 2;
    EXPECT_EQ(TextToRelTime(&f, &t, &offset, nullptr), 0);
    EXPECT_EQ(offset, 4);
}

}  // namespace
