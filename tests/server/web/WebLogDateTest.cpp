// The two date forms: RFC 1123 for replies and the common log format's,
// whose offset is that of the date itself.
#include <gtest/gtest.h>

#include "manager/time/TimeManager.h"
#include "server/web/WebLog.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

// 1999-01-02 09:00:00 UTC, a Saturday.
constexpr int64_t kWinter = SystemToEngineSeconds(915267600);
// 2026-07-01 12:00:00 UTC.
constexpr int64_t kSummer = SystemToEngineSeconds(1782907200);
// 2050-03-05 06:07:08 UTC: past the 32-bit seconds since 1904.
constexpr int64_t kLate = SystemToEngineSeconds(2530073228);

TEST(WebLogDateTest, HttpDateIsUtcWithoutZeroPaddedDay) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(WebServerHTTPDate(kWinter), "Sat, 2 Jan 1999 09:00:00 GMT");
    EXPECT_EQ(WebServerHTTPDate(kSummer), "Wed, 1 Jul 2026 12:00:00 GMT");
    EXPECT_EQ(WebServerHTTPDate(kLate), "Sat, 5 Mar 2050 06:07:08 GMT");
}

TEST(WebLogDateTest, LogDateCarriesTheOffsetOfItsOwnDate) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(WebServerLogDate(kWinter), "02/Jan/1999:10:00:00 +0100");
    EXPECT_EQ(WebServerLogDate(kSummer), "01/Jul/2026:14:00:00 +0200");
    ScopedTimeZone::Set("NST+3:30");
    EXPECT_EQ(WebServerLogDate(kWinter), "02/Jan/1999:05:30:00 -0330");
}

TEST(WebLogDateTest, ControlCharactersAreEscaped) {
    EXPECT_EQ(WebEscapeControls("GET /a\r\nX\t\x7f"), "GET /a\\r\\nX\\t\\x7F");
}

}  // namespace ZB_FILE_LOCAL
