// Tests of the time manager: ticks, epochs, the calendar in UTC and local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/ScopedTimeZone.h"

namespace ZB_FILE_LOCAL {

struct Date {
    int year, month, day, hour, minute, second;
};

struct tm Fields(Date d) {
    struct tm f{};
    f.tm_year = d.year - 1900;
    f.tm_mon = d.month - 1;
    f.tm_mday = d.day;
    f.tm_hour = d.hour;
    f.tm_min = d.minute;
    f.tm_sec = d.second;
    f.tm_isdst = -1;
    return f;
}

void ExpectFields(struct tm const& f, Date d) {
    EXPECT_EQ(f.tm_year + 1900, d.year);
    EXPECT_EQ(f.tm_mon + 1, d.month);
    EXPECT_EQ(f.tm_mday, d.day);
    EXPECT_EQ(f.tm_hour, d.hour);
    EXPECT_EQ(f.tm_min, d.minute);
    EXPECT_EQ(f.tm_sec, d.second);
}

// Seconds since 1904 of UTC dates, worked out independently.
constexpr int64_t k1850June15Noon = -1689681600;
constexpr int64_t k2100July4Noon = 6201230400;
constexpr int64_t k1960July1At16 = 1783008000;
constexpr int64_t k2050Jan1 = 4607452800;

TEST(TimeMgrTicks, MillisecCmpWraps) {
    EXPECT_EQ(MillisecCmp(5, 0xFFFFFFFBu), 10);
    EXPECT_EQ(MillisecCmp(0xFFFFFFFBu, 5), -10);
    EXPECT_EQ(MillisecCmp(7, 7), 0);
}

TEST(TimeMgrTicks, MilliSecsAdvances) {
    uint32_t a = MilliSecs();
    struct timespec ts{0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    EXPECT_GT(MillisecCmp(MilliSecs(), a), 0);
}

TEST(TimeMgrEpochs, StdToTAndTToStdWrap) {
    uint32_t s = 0;
    TToStd(&s);
    EXPECT_EQ(s, 2082844800u);
    s = 0;
    StdToT(&s);
    EXPECT_EQ(s, 2212122496u);
    StdToT(&s);
    TToStd(&s);
    EXPECT_EQ(s, 2212122496u);
}

TEST(TimeMgrEpochs, CurrentTimeIsKeptIn64BitSeconds) {
    // 2050 lies past the end of 32-bit engine seconds (2040-02-06).
    ATime128 t = ATime128FromSystemTime(k2050Jan1 - 2082844800, 500000000);
    EXPECT_EQ(t.WholeSeconds(), k2050Jan1);
    EXPECT_NEAR(ATime128FractionToDouble(t), 0.5, 1e-12);
}

TEST(TimeMgrEpochs, CurrentTimeMatchesTheSystemClock) {
    int64_t expected = static_cast<int64_t>(std::time(nullptr)) + 2082844800;
    ATime128 now;
    GetCurrentATime128(&now);
    EXPECT_NEAR(static_cast<double>(now.WholeSeconds()), static_cast<double>(expected), 2.0);
    EXPECT_NEAR(static_cast<double>(TimeInSecs()), static_cast<double>(expected), 2.0);
    double f;
    GetFloat64Time(&f);
    EXPECT_NEAR(f, static_cast<double>(expected), 2.0);
}

TEST(TimeMgrEpochs, MilliTimeStampRoundsToMilliseconds) {
    MilliTimeStamp s;
    // Never 1000 ms: a fraction that rounds up carries into the next second.
    MilliTimeStampFromFloat64(100.9996, &s);
    EXPECT_EQ(s.seconds, 101u);
    EXPECT_EQ(s.millis, 0);
    MilliTimeStampFromFloat64(4294967295.9996, &s);
    EXPECT_EQ(s.seconds, UINT32_MAX);
    EXPECT_EQ(s.millis, 999);
    MilliTimeStampFromFloat64(100.25, &s);
    EXPECT_EQ(s.millis, 250);
    MilliTimeStampFromFloat64(-3.0, &s);
    EXPECT_EQ(s.seconds, 0u);
    MilliTimeStampFromFloat64(5e9, &s);
    EXPECT_EQ(s.seconds, UINT32_MAX);
}

TEST(TimeMgrATime128, WordsArithmeticAndOrder) {
    ATime128 t(0x00000001u, 0x80000000u, 0xC0000000u, 0x00000001u);
    uint32_t w[4] = {};
    t.Get(&w[0], &w[1], &w[2], &w[3]);
    EXPECT_EQ(w[0], 1u);
    EXPECT_EQ(w[1], 0x80000000u);
    EXPECT_EQ(w[2], 0xC0000000u);
    EXPECT_EQ(w[3], 1u);
    t.Get(nullptr, nullptr, nullptr, nullptr);

    ATime128 a{5, 0xC000000000000000ull};
    a += ATime128{1, 0x8000000000000000ull};  // carry into the seconds
    EXPECT_EQ(a.WholeSeconds(), 7);
    EXPECT_EQ(a.FractionBits(), 0x4000000000000000ull);
    a -= ATime128{0, 0x8000000000000000ull};  // borrow
    EXPECT_EQ(a.WholeSeconds(), 6);
    EXPECT_EQ(a.FractionBits(), 0xC000000000000000ull);

    EXPECT_TRUE(ATime128(int64_t{-1}, UINT64_MAX) < ATime128{});
    EXPECT_TRUE(ATime128(int64_t{2}, 1) < ATime128(int64_t{2}, 2));
    EXPECT_EQ(ATime128::FromDoubles(-1.25, 0.0), ATime128(int64_t{-2}, 0xC000000000000000ull));
    EXPECT_EQ(ATime128::FromDoubles(3.0, 0.5), ATime128(int64_t{3}, 0x8000000000000000ull));
    EXPECT_DOUBLE_EQ(static_cast<double>(ATime128(int64_t{-2}, 0x4000000000000000ull)), -1.75);
    EXPECT_EQ(ATime128(int64_t{0x123456789}, 0).SecondsAsUInt32(), 0x23456789u);
}

TEST(TimeMgrATime128, FileTimeAndClamp) {
    uint32_t hi = static_cast<uint32_t>(116444736000000000ull >> 32);  // 1970-01-01
    uint32_t lo = static_cast<uint32_t>(116444736000000000ull);
    ATime128 t;
    ATime128FromFileTime(&t, &hi, &lo);
    EXPECT_EQ(t.WholeSeconds(), 2082844800);
    hi = 0;
    lo = 0;  // 1601-01-01, before 1904
    ATime128FromFileTime(&t, &hi, &lo);
    EXPECT_EQ(t.WholeSeconds(), -9561628800);

    ATime128 low{kMinParsedTime.WholeSeconds() - 1, 0};
    EXPECT_EQ(ClampToParsedTime(&low), 1);
    EXPECT_EQ(low, kMinParsedTime);
    ATime128 high{kMaxParsedTime.WholeSeconds(), 1};
    EXPECT_EQ(ClampToParsedTime(&high), 1);
    EXPECT_EQ(high, kMaxParsedTime);
    ATime128 mid{0, 5};
    EXPECT_EQ(ClampToParsedTime(&mid), 0);
    EXPECT_EQ(mid, (ATime128{0, 5}));
}

TEST(TimeMgrCalendar, JulianDays) {
    EXPECT_EQ(DateToJulianDay(1, 1, 1904), 2416481u);
    EXPECT_EQ(DateToJulianDay(1, 1, 1970), 2440588u);
    EXPECT_EQ(DateToJulianDay(32, 1, 2000), DateToJulianDay(1, 2, 2000));
    EXPECT_EQ(DateToJulianDay(0, 1, 2000), 0u);
    EXPECT_EQ(DateToJulianDay(1, 0, 2000), 0u);
    EXPECT_EQ(DateToJulianDay(1, 13, 2000), 0u);
    EXPECT_EQ(DateToJulianDay(1, 1, 0), 0u);

    uint16_t d, m, y, yday = 77;
    JulianDayToDate(2416481, &d, &m, &y, &yday);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 1904);
    EXPECT_EQ(yday, 0);
    JulianDayToDate(DateToJulianDay(31, 12, 2000), &d, &m, &y, &yday);
    EXPECT_EQ(yday, 365);
    yday = 77;
    JulianDayToDate(0, &d, &m, &y, &yday);
    EXPECT_EQ(d + m + y, 0);
    EXPECT_EQ(yday, 77);
    JulianDayToDate(2416481, &d, &m, &y, nullptr);

    EXPECT_EQ(DayOfYear(0, 2, 1900), 59);  // not a leap year
    EXPECT_EQ(DayOfYear(0, 2, 2000), 60);
}

TEST(TimeMgrCalendar, UtcBreakdownOfTheEpochEdges) {
    struct Case {
        int64_t seconds;
        Date date;
        int wday, yday;
    } const cases[] = {
        {0, {1904, 1, 1, 0, 0, 0}, 5, 0},
        {-1, {1903, 12, 31, 23, 59, 59}, 4, 364},
        {k2100July4Noon, {2100, 7, 4, 12, 0, 0}, 0, 184},
        {k1850June15Noon, {1850, 6, 15, 12, 0, 0}, 6, 165},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.seconds);
        struct tm f;
        uint64_t frac = 0;
        ASSERT_EQ(ATime128ToDateFields(ATime128{c.seconds, 42}, &f, &frac, 1), 0);
        ExpectFields(f, c.date);
        EXPECT_EQ(f.tm_wday, c.wday);
        EXPECT_EQ(f.tm_yday, c.yday);
        EXPECT_EQ(f.tm_isdst, 0);
        EXPECT_EQ(frac, 42u);
    }
}

TEST(TimeMgrCalendar, UtcComposeAndBreakdownRoundTrip) {
    Date const dates[] = {
        {1600, 2, 29, 0, 0, 0},     {3000, 12, 31, 23, 59, 59}, {1904, 1, 1, 0, 0, 0},
        {1969, 12, 31, 23, 59, 59}, {2000, 2, 29, 12, 34, 56},  {2038, 1, 19, 3, 14, 8},
    };
    for (Date const& d : dates) {
        SCOPED_TRACE(d.year);
        ATime128 t;
        ASSERT_EQ(DateFieldsToATime128(Fields(d), 7, &t, 1), 0);
        EXPECT_EQ(t.FractionBits(), 7u);
        struct tm back;
        ASSERT_EQ(ATime128ToDateFields(t, &back, nullptr, 1), 0);
        ExpectFields(back, d);
    }
    ATime128 t;
    ASSERT_EQ(DateFieldsToATime128(Fields({3000, 12, 31, 23, 59, 59}), 0, &t, 1), 0);
    EXPECT_EQ(t.WholeSeconds(), 34618060799);
}

TEST(TimeMgrCalendar, UtcComposeRefusesMonth13AndRunsOnOtherFields) {
    ATime128 t{5, 5};
    EXPECT_EQ(DateFieldsToATime128(Fields({2000, 13, 1, 0, 0, 0}), 0, &t, 1), 1);
    EXPECT_EQ(t, ATime128{});
    ASSERT_EQ(DateFieldsToATime128(Fields({1904, 1, 1, 25, 0, 0}), 0, &t, 1), 0);
    EXPECT_EQ(t.WholeSeconds(), 25 * 3600);
}

TEST(TimeMgrCalendar, UtcBreakdownRefusesUnrepresentableTimes) {
    struct tm f;
    f.tm_year = 12345;
    EXPECT_EQ(ATime128ToDateFields(ATime128{INT64_MIN, 0}, &f, nullptr, 1), 1);
    EXPECT_EQ(ATime128ToDateFields(ATime128{INT64_MAX, 0}, &f, nullptr, 1), 1);
    EXPECT_EQ(ATime128ToDateFields(ATime128{-208783958400 - 10, 0}, &f, nullptr, 1), 1);
    EXPECT_EQ(f.tm_year, 12345);
}

TEST(TimeMgrCalendar, RoundingAtTheSecondBoundary) {
    struct tm f;
    double frac = -1;
    ASSERT_EQ(ATime128ToDateFieldsAndFraction(ATime128{59, UINT64_MAX - 9215}, &f, &frac, 1), 0);
    ExpectFields(f, {1904, 1, 1, 0, 1, 0});
    EXPECT_EQ(frac, 0.0);
    ASSERT_EQ(ATime128ToDateFieldsAndFraction(ATime128{59, UINT64_MAX - 9216}, &f, &frac, 1), 0);
    ExpectFields(f, {1904, 1, 1, 0, 0, 59});
    EXPECT_LT(frac, 1.0);
    EXPECT_GT(frac, 0.999999);
}

TEST(TimeMgrCalendar, FractionAsDoubleKeepsOnlyTheFraction) {
    ATime128 t;
    ASSERT_EQ(DateFieldsAndFractionToATime128(Fields({1904, 1, 1, 0, 0, 1}), 2.25, &t, 1), 0);
    EXPECT_EQ(t, (ATime128{1, 0x4000000000000000ull}));
    ASSERT_EQ(DateFieldsAndFractionToATime128(Fields({1904, 1, 1, 0, 0, 1}), -0.25, &t, 1), 0);
    EXPECT_EQ(t, (ATime128{1, 0xC000000000000000ull}));
}

TEST(TimeMgrCalendar, TemplateYears) {
    struct tm f = Fields({2100, 7, 4, 12, 0, 0});
    f.tm_wday = 0;
    f.tm_yday = 184;
    int32_t shift = 0;
    MapToTemplateYear(&f, &shift);
    EXPECT_EQ(f.tm_year + 1900, 2010);  // 1 January a Friday, no leap year near
    EXPECT_EQ(shift, 90);
    f = Fields({1850, 6, 15, 12, 0, 0});
    f.tm_wday = 6;
    f.tm_yday = 165;
    MapToTemplateYear(&f, &shift);
    EXPECT_EQ(f.tm_year + 1900, 1918);  // a Tuesday, before 1905
    EXPECT_EQ(shift, -68);
    f = Fields({2096, 1, 1, 0, 0, 0});  // a leap year starting on a Sunday
    f.tm_wday = 0;
    f.tm_yday = 0;
    MapToTemplateYear(&f, nullptr);
    EXPECT_EQ(f.tm_year + 1900, 2012);
}

class TimeMgrLocalTest : public testing::Test {
protected:
    // North American Eastern time by a rule that holds for every year (the C
    // library applies such rules only from 1970 on).
    ScopedTimeZone m_tz{"EST5EDT,M3.2.0,M11.1.0"};
};

TEST_F(TimeMgrLocalTest, BreakdownAfter2038UsesTemplateYearsWithTheirRules) {
    struct Case {
        int64_t utcSeconds;
        Date local;
        int wday;
        int dst;
    } const cases[] = {
        {k2100July4Noon, {2100, 7, 4, 8, 0, 0}, 0, 1},
        {k2100July4Noon - 184 * 86400 - 2 * 3600, {2100, 1, 1, 5, 0, 0}, 5, 0},
        {k2100July4Noon - 184 * 86400 - 12 * 3600, {2099, 12, 31, 19, 0, 0}, 4, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.utcSeconds);
        struct tm f;
        ASSERT_EQ(ATime128ToDateFields(ATime128{c.utcSeconds, 0}, &f, nullptr, 0), 0);
        ExpectFields(f, c.local);
        EXPECT_EQ(f.tm_wday, c.wday);
        EXPECT_EQ(f.tm_isdst, c.dst);
    }
}

TEST(TimeMgrLocal, BreakdownBefore1904AndBefore1970) {
    ScopedTimeZone tz("EST5");
    struct Case {
        int64_t utcSeconds;
        Date local;
        int wday;
    } const cases[] = {
        {k1850June15Noon, {1850, 6, 15, 7, 0, 0}, 6},
        {k1960July1At16, {1960, 7, 1, 11, 0, 0}, 5},
        {0, {1903, 12, 31, 19, 0, 0}, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.utcSeconds);
        struct tm f;
        ASSERT_EQ(ATime128ToDateFields(ATime128{c.utcSeconds, 0}, &f, nullptr, 0), 0);
        ExpectFields(f, c.local);
        EXPECT_EQ(f.tm_wday, c.wday);
        ATime128 back;
        ASSERT_EQ(DateFieldsToATime128(f, 0, &back, 0), 0);
        EXPECT_EQ(back.WholeSeconds(), c.utcSeconds);
    }
}

TEST_F(TimeMgrLocalTest, ComposeRoundTripsInAndOutOfThePlatformRange) {
    for (int64_t s : {k2100July4Noon, k2100July4Noon - 184 * 86400, int64_t{3000000000}, int64_t{3500000000}}) {
        SCOPED_TRACE(s);
        struct tm f;
        ASSERT_EQ(ATime128ToDateFields(ATime128{s, 0}, &f, nullptr, 0), 0);
        ATime128 back;
        ASSERT_EQ(DateFieldsToATime128(f, 9, &back, 0), 0);
        EXPECT_EQ(back, (ATime128{s, 9}));
    }
}

TEST_F(TimeMgrLocalTest, ComposeOutsideTheRangeNeedsNoWeekdayFromTheCaller) {
    struct tm f = Fields({2100, 7, 4, 8, 0, 0});
    f.tm_isdst = 1;
    f.tm_wday = 3;  // wrong on purpose
    f.tm_yday = 0;
    ATime128 t;
    ASSERT_EQ(DateFieldsToATime128(f, 0, &t, 0), 0);
    EXPECT_EQ(t.WholeSeconds(), k2100July4Noon);
    f.tm_hour = 8 + 48;  // runs on two days
    ASSERT_EQ(DateFieldsToATime128(f, 0, &t, 0), 0);
    EXPECT_EQ(t.WholeSeconds(), k2100July4Noon + 2 * 86400);
}

TEST_F(TimeMgrLocalTest, ComposeRefusesBadMonthOrDay) {
    ATime128 t{1, 1};
    EXPECT_EQ(DateFieldsToATime128(Fields({2000, 13, 1, 0, 0, 0}), 0, &t, 0), 1);
    EXPECT_EQ(t, ATime128{});
    struct tm f = Fields({2000, 1, 1, 0, 0, 0});
    f.tm_mday = -1;
    EXPECT_EQ(DateFieldsToATime128(f, 0, &t, 0), 1);
}

TEST(TimeMgrLocal, LastSecondBefore1970IsNoFailure) {
    ScopedTimeZone tz("UTC0");
    CapturedReports reports;
    ATime128 t;
    ASSERT_EQ(DateFieldsToATime128(Fields({1969, 12, 31, 23, 59, 59}), 0, &t, 0), 0);
    EXPECT_EQ(t.WholeSeconds(), 2082844799);
    EXPECT_EQ(reports.count(), 0u);
}

TEST(TimeMgrLocal, LocalMidnight1904EastOfUtcIsBefore1904) {
    ScopedTimeZone tz("JST-9");
    ATime128 t;
    ASSERT_EQ(DateFieldsToATime128(Fields({1904, 1, 1, 0, 0, 0}), 0, &t, 0), 0);
    EXPECT_EQ(t.WholeSeconds(), -9 * 3600);
}

TEST(TimeMgrLocal, SecsToDateAndDateToSecs) {
    ScopedTimeZone tz("UTC0");
    SecsDateRec r{};
    SecsToDate(0, &r);
    EXPECT_EQ(r.year, 1904);
    EXPECT_EQ(r.month, 1);
    EXPECT_EQ(r.dayOfMonth, 1);
    EXPECT_EQ(r.dayOfWeek, 6);  // Friday, 1 = Sunday
    EXPECT_EQ(r.dayOfYear, 1);
    EXPECT_EQ(DateToSecs(&r), 0u);
    SecsToDate(UINT32_MAX, &r);
    EXPECT_EQ(r.year, 2040);
    EXPECT_EQ(DateToSecs(&r), UINT32_MAX);
    r.month = 0;
    EXPECT_EQ(DateToSecs(&r), 0u);
    EXPECT_EQ(DateToSecs(nullptr), 0u);
}

TEST(TimeMgrLocal, ZBDateRecCarriesTheRecordFields) {
    ScopedTimeZone tz("UTC0");
    ZBDateRec rec{};
    ASSERT_EQ(ATime128ToZBDateRec(ATime128{k2100July4Noon, 0x8000000000000000ull}, 1, &rec), 0);
    EXPECT_EQ(rec.fractionalSeconds, 0.5);
    EXPECT_EQ(rec.year, 2100);
    EXPECT_EQ(rec.month, 7);
    EXPECT_EQ(rec.dayOfMonth, 4);
    EXPECT_EQ(rec.hour, 12);
    EXPECT_EQ(rec.dayOfWeek, 1);
    EXPECT_EQ(rec.dayOfYear, 185);
    ATime128 back;
    ASSERT_EQ(ZBDateRecToATime128(rec, 1, &back), 0);
    EXPECT_EQ(back, (ATime128{k2100July4Noon, 0x8000000000000000ull}));
    ZBDateRec untouched{};
    untouched.year = 77;
    EXPECT_EQ(ATime128ToZBDateRec(ATime128{INT64_MIN, 0}, 1, &untouched), 1);
    EXPECT_EQ(untouched.year, 77);
}

}  // namespace ZB_FILE_LOCAL
