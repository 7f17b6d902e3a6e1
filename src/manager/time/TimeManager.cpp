// The time manager: ticks, the current time and the calendar.
#include "manager/time/TimeManager.h"

#include <cmath>
#include <limits>

#include "manager/report/DebugStream.h"
#include "manager/time/LocaleInfo.h"
#include "platform/PlatformClock.h"

// Represents a time as signed engine seconds from 1904 plus a 64-bit binary fraction, and converts
// it to and from doubles, calendar fields, Julian days and the system clock. UTC conversions use
// Julian day arithmetic alone, while local ones ask the C library for the zone rules. Local dates
// outside the range given to the library are moved to a template year with the same calendar and
// moved back afterwards. The date records are thin layers over the struct tm conversions, and the
// current-time functions all start from GetCurrentATime128.
static const char _rcsid_[] = "";

namespace {

constexpr int64_t kSecsPerDay = 86400;
// Seconds from Julian day 0 to 1904-01-01.
constexpr int64_t kSecsBefore1904 = int64_t{kJulianDay1904} * kSecsPerDay;

// Years with the calendar of a year whose 1 January falls on the row's
// weekday (0 = Sunday; rows 7 to 13 for years before 1905), by leap class:
// 0 common, 1 after a leap year, 2 before a leap year, 3 leap.
constexpr int16_t kTemplateYears[14][4] = {
    {2006, 2017, 1995, 2012}, {2018, 2001, 2007, 1996}, {2002, 2013, 1991, 2008},
    {2014, 1997, 2003, 1992}, {1998, 2009, 2015, 2004}, {2010, 1993, 1999, 2016},
    {1994, 2005, 2011, 2000}, {1922, 1905, 1911, 1928}, {1906, 1917, 1923, 1912},
    {1918, 1929, 1907, 1924}, {1930, 1913, 1919, 1908}, {1914, 1925, 1931, 1920},
    {1926, 1909, 1915, 1932}, {1910, 1921, 1927, 1916},
};

// Row 1 is for leap years; the rows differ from March on, which starts after 59 or 60 days.
constexpr int16_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A double as 64.64 fixed point: floor and the fraction's bits.
ATime128 FixedFromDouble(double d) {
    // Only NaN differs from itself; it gives the default time.
    if (d != d)
        return ATime128{};
    // As a double this literal rounds to 2^63, so every value too large for the cast below is
    // caught. The lower bound, -2^63, is exact and still converts.
    if (d >= 9223372036854775807.0)
        return ATime128{std::numeric_limits<int64_t>::max(), std::numeric_limits<uint64_t>::max()};
    if (d < -9223372036854775808.0)
        return ATime128{std::numeric_limits<int64_t>::min(), 0};
    // Floor keeps the fraction non-negative: -1.25 becomes -2 seconds plus 0.75.
    double whole = std::floor(d);
    double frac = d - whole;
    if (frac >= 1.0)  // a tiny negative value rounds up to the next whole second
        return ATime128{static_cast<int64_t>(whole) + 1, 0};
    return ATime128{static_cast<int64_t>(whole), static_cast<uint64_t>(std::ldexp(frac, 64))};
}

// The C library's conversions, with the system seconds as a signed count, so
// 1904 to 1969 convert as well as later years.
bool LocalTime(int64_t systemSeconds, struct tm* out) {
    time_t t = static_cast<time_t>(systemSeconds);
    // Detects a time_t too narrow for the value, which the cast would have changed.
    if (static_cast<int64_t>(t) != systemSeconds)
        return false;
    return localtime_r(&t, out) != nullptr;
}

// mktime, telling a failure from the valid time one second before 1970.
bool MakeTime(struct tm* fields, int64_t* systemSeconds) {
    struct tm copy = *fields;
    // mktime sets the weekday to 0 to 6 on success. A result of -1 with this marker still in place
    // is therefore a failure, not 1969-12-31 23:59:59 UTC.
    copy.tm_wday = -1;
    time_t t = mktime(&copy);
    if (t == static_cast<time_t>(-1) && copy.tm_wday == -1)
        return false;
    *fields = copy;
    *systemSeconds = static_cast<int64_t>(t);
    return true;
}

uint32_t JulianDayOfFields(struct tm const& f) {
    return DateToJulianDay(static_cast<uint16_t>(f.tm_mday), static_cast<uint16_t>(f.tm_mon + 1),
                           static_cast<uint16_t>(f.tm_year + 1900));
}

int32_t UtcBreakdown(ATime128 const& t, struct tm* f, uint64_t* fraction) {
    // Checked before the addition below, which could otherwise overflow.
    if (t.WholeSeconds() > std::numeric_limits<int64_t>::max() - kSecsBefore1904)
        return 1;
    int64_t s = t.WholeSeconds() + kSecsBefore1904;
    // From here on the count is non-negative, so division and remainder split it cleanly: 3723
    // seconds into a day give second 3, minute 2, hour 1.
    if (s < 0)
        return 1;
    int32_t sec = static_cast<int32_t>(s % 60);
    s /= 60;
    int32_t min = static_cast<int32_t>(s % 60);
    s /= 60;
    int32_t hour = static_cast<int32_t>(s % 24);
    int64_t d = s / 24;
    if (d <= 0 || d > int64_t{UINT32_MAX})
        return 1;
    uint16_t day, month, year, yday;
    JulianDayToDate(static_cast<uint32_t>(d), &day, &month, &year, &yday);
    // JulianDayToDate cuts the year to 16 bits. Converting back exposes days whose year does not
    // fit, and days before year 1.
    if (DateToJulianDay(day, month, year) != static_cast<uint32_t>(d))
        return 1;
    *f = tm{};
    f->tm_sec = sec;
    f->tm_min = min;
    f->tm_hour = hour;
    f->tm_mday = day;
    f->tm_mon = month - 1;
    f->tm_year = year - 1900;
    f->tm_yday = yday;
    // Julian day 2416481, 1904-01-01, gives 2416482 % 7 = 5, a Friday.
    f->tm_wday = static_cast<int32_t>((d + 1) % 7);
    f->tm_isdst = 0;
    if (fraction)
        *fraction = t.FractionBits();
    return 0;
}

int32_t UtcCompose(struct tm const& f, uint64_t fraction, ATime128* t) {
    uint32_t j = JulianDayOfFields(f);
    if (j == 0)
        return 1;
    // The time fields are added without a range check, so hour 24 becomes hour 0 of the next day.
    // Dates before 1904 give negative seconds. The weekday, day of the year and daylight flag are
    // not used.
    int64_t s = ((((int64_t{j} - int64_t{kJulianDay1904}) * 24 + f.tm_hour) * 60 + f.tm_min) * 60) + f.tm_sec;
    *t = ATime128{s, fraction};
    return 0;
}

int32_t LocalBreakdown(ATime128 const& t, struct tm* f, uint64_t* fraction) {
    // Both limits are inside the direct range; the negated comparisons need only operator<.
    if (!(t < k1904Time) && !(k2037Time < t)) {
        if (!LocalTime(EngineToSystemSeconds(t.WholeSeconds()), f))
            return 1;
    } else {
        struct tm utc;
        if (int32_t err = UtcBreakdown(t, &utc, nullptr))
            return err;
        int32_t shift = 0;
        // The UTC year is replaced by one with the same calendar, the library converts that
        // moment, and the shift restores the year. Adding the shift also works when the zone
        // offset carries the local date into a neighbouring year.
        MapToTemplateYear(&utc, &shift);
        ATime128 templ;
        if (UtcCompose(utc, 0, &templ) || !LocalTime(EngineToSystemSeconds(templ.WholeSeconds()), f))
            return 1;
        f->tm_year += shift;
    }
    if (fraction)
        *fraction = t.FractionBits();
    return 0;
}

int32_t LocalCompose(struct tm const& given, uint64_t fraction, ATime128* t) {
    struct tm copy = given;
    // Day 0 is let through; mktime reads it as the last day of the previous month.
    bool bad = copy.tm_mon < 0 || copy.tm_mon > 11 || copy.tm_mday < 0;
    ATime128 result;
    int64_t sys = 0;
    // These are the years 1904 to 2036.
    if (copy.tm_year >= 4 && copy.tm_year <= 136) {
        if (!MakeTime(&copy, &sys)) {
            DebugStream("manager/timemgr", __LINE__, _rcsid_, kDWarnInternal)
                << "Logic error. timeFields should be out of range";
            bad = true;
        }
        result = ATime128{SystemToEngineSeconds(sys), fraction};
    } else {
        // The template year is chosen by the date itself, whatever weekday and
        // day of the year the caller left in the fields.
        struct tm jan1{};
        jan1.tm_mday = 1;
        jan1.tm_year = copy.tm_year;
        uint32_t givenJan1 = JulianDayOfFields(jan1);
        copy.tm_yday = 0;
        // With the day of the year set to 0, this weekday is that of 1 January, which is what
        // MapToTemplateYear derives its row from.
        copy.tm_wday = static_cast<int32_t>((givenJan1 + 1) % 7);
        MapToTemplateYear(&copy, nullptr);
        jan1.tm_year = copy.tm_year;
        uint32_t templJan1 = JulianDayOfFields(jan1);
        // A zero Julian day means that the given year cannot be represented.
        if (givenJan1 == 0 || !MakeTime(&copy, &sys)) {
            DebugStream("manager/timemgr", __LINE__, _rcsid_, kDWarnInternal)
                << "copy should be mapped to in range time";
            bad = true;
        }
        // Both years have the same calendar, so the distance between their first days holds for
        // every date in them. For 2037 the template is 2009, 28 years or 10227 days earlier.
        int64_t days = int64_t{givenJan1} - int64_t{templJan1};
        result = ATime128{SystemToEngineSeconds(sys) + days * kSecsPerDay, fraction};
    }
    *t = bad ? ATime128{} : result;
    return bad ? 1 : 0;
}

}  // namespace

// Converting the parts separately keeps fraction bits that one double would lose. The addition
// settles a negative fraction: 5.0 and -0.25 give 4 seconds plus 0.75.
ATime128 ATime128::FromDoubles(double wholeSeconds, double fraction) {
    ATime128 t = FixedFromDouble(wholeSeconds);
    t += FixedFromDouble(fraction);
    return t;
}

void ATime128::Get(uint32_t* secHi, uint32_t* secLo, uint32_t* fracHi, uint32_t* fracLo) const {
    uint64_t s = static_cast<uint64_t>(m_seconds);
    if (secHi)
        *secHi = static_cast<uint32_t>(s >> 32);
    if (secLo)
        *secLo = static_cast<uint32_t>(s);
    if (fracHi)
        *fracHi = static_cast<uint32_t>(m_fraction >> 32);
    if (fracLo)
        *fracLo = static_cast<uint32_t>(m_fraction);
}

// Precision is lost here: above 2^31 seconds neighbouring doubles are 2^-21 seconds apart, about
// half a microsecond.
ATime128::operator double() const {
    return static_cast<double>(m_seconds) + std::ldexp(static_cast<double>(m_fraction), -64);
}

ATime128& ATime128::operator+=(ATime128 const& b) {
    uint64_t f = m_fraction + b.m_fraction;
    // An unsigned sum smaller than an operand has wrapped: 0.75 + 0.5 leaves 0.25 and carries 1.
    // The seconds are added unsigned as well, because signed overflow is undefined.
    uint64_t carry = f < m_fraction ? 1 : 0;
    m_fraction = f;
    m_seconds = static_cast<int64_t>(static_cast<uint64_t>(m_seconds) + static_cast<uint64_t>(b.m_seconds) + carry);
    return *this;
}

ATime128& ATime128::operator-=(ATime128 const& b) {
    // The borrow has to be taken before the fraction is overwritten.
    uint64_t borrow = m_fraction < b.m_fraction ? 1 : 0;
    m_fraction -= b.m_fraction;
    m_seconds = static_cast<int64_t>(static_cast<uint64_t>(m_seconds) - static_cast<uint64_t>(b.m_seconds) - borrow);
    return *this;
}

double ATime128SecondsToDouble(ATime128 const& t) {
    return static_cast<double>(t.WholeSeconds());
}

double ATime128FractionToDouble(ATime128 const& t) {
    double f = std::ldexp(static_cast<double>(t.FractionBits()), -64);
    // Fractions just below 2^64 round up to 1.0 in the conversion; the largest double below 1 is
    // returned instead.
    return f < 1.0 ? f : std::nextafter(1.0, 0.0);
}

extern "C" {

uint32_t MilliSecs(void) {
    return tickGet();
}

int32_t MillisecCmp(uint32_t a, uint32_t b) {
    // The sign of the wrapped difference gives the order, even across a counter wrap: 5 against
    // 0xFFFFFFFB gives 10, so a is later. This holds while the ticks are less than 2^31 apart.
    return static_cast<int32_t>(a - b);
}

void GetFloat64Time(double* out) {
    ATime128 now;
    GetCurrentATime128(&now);
    *out = static_cast<double>(now);
}

uint32_t TimeInSecs(void) {
    double now;
    GetFloat64Time(&now);
    if (now != now)
        return UINT32_MAX;
    double r = std::rint(now);
    // Both limits are applied before the cast, which is undefined for a double outside the target
    // range.
    if (r < 0)
        return 0;
    if (r >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(r);
}

void StdToT(uint32_t* secs) {
    *secs -= kEpochDelta;
}

void TToStd(uint32_t* secs) {
    *secs += kEpochDelta;
}

void SecsToDate(uint32_t engineSeconds, SecsDateRec* out) {
    // Zeroed first because a failed conversion leaves the record untouched and its result is not
    // checked.
    ZBDateRec rec{};
    ATime128ToZBDateRec(ATime128{int64_t{engineSeconds}, 0}, 0, &rec);
    *out = SecsDateRec{rec.second, rec.minute, rec.hour, rec.dayOfMonth, rec.month,
                       rec.year, rec.dayOfWeek, rec.dayOfYear, rec.dst};
}

uint32_t DateToSecs(SecsDateRec const* in) {
    if (!in)
        return 0;
    ZBDateRec rec{0.0, in->second, in->minute, in->hour, in->dayOfMonth,
                  in->month, in->year, in->dayOfWeek, in->dayOfYear, in->dst};
    ATime128 t;
    ZBDateRecToATime128(rec, 0, &t);
    return t.SecondsAsUInt32();
}

}  // extern "C"

void GetCurrentATime128(ATime128* out) {
    PlatformTimeSpec now;
    if (PlatformClockGetTime(&now) != 0) {
        *out = ATime128{};
        return;
    }
    *out = ATime128FromSystemTime(now.seconds, now.nanoseconds);
}

ATime128 ATime128FromSystemTime(int64_t systemSeconds, int32_t nanoseconds) {
    // The nanoseconds are passed as a separate fraction so that they do not share a double's
    // precision with the large seconds count.
    return ATime128::FromDoubles(static_cast<double>(SystemToEngineSeconds(systemSeconds)), nanoseconds / 1e9);
}

void MilliTimeStampFromFloat64(double secs, MilliTimeStamp* out) {
    // Written as a negation so that NaN is caught together with negative values.
    if (!(secs >= 0)) {
        *out = MilliTimeStamp{0, 0};
    } else if (secs >= 4294967296.0) {
        *out = MilliTimeStamp{UINT32_MAX, 0};
    } else {
        uint32_t whole = static_cast<uint32_t>(secs);
        // For 12.9996 this gives 1000, which becomes 13 seconds and 0 milliseconds below.
        long millis = std::lround((secs - whole) * 1000.0);
        // A fraction that rounds up to a whole second carries into the seconds.
        if (millis >= 1000) {
            // The largest second has no room for a carry, so the milliseconds stop at 999.
            if (whole == UINT32_MAX) {
                millis = 999;
            } else {
                ++whole;
                millis = 0;
            }
        }
        out->seconds = whole;
        out->millis = static_cast<uint16_t>(millis);
    }
}

void TimeMgrInitLocaleTime() { GetLocaleTimeInfo()->InitLocaleTime(); }

void TimeMgrRefreshLocaleTime() { GetLocaleTimeInfo()->RefreshLocaleTime(); }

void TimeMgrDisposeLocaleTime() { GetLocaleTimeInfo()->DisposeLocaleTime(); }

void GetMilliTimeStamp(MilliTimeStamp* out) {
    double now;
    GetFloat64Time(&now);
    MilliTimeStampFromFloat64(now, out);
}

void ATime128FromFileTime(ATime128* out, uint32_t const* high, uint32_t const* low) {
    uint64_t count = (uint64_t{*high} << 32) | *low;
    // The unsigned difference is read as signed, so counts before the 1904 base become negative
    // times. The count is in units of 100 nanoseconds, hence the division by 1e7.
    int64_t since1904 = static_cast<int64_t>(count - k_1904FileTime);
    *out = ATime128::FromDoubles(static_cast<double>(since1904) / 1e7, 0.0);
}

int32_t ClampToParsedTime(ATime128* t) {
    if (*t < kMinParsedTime) {
        *t = kMinParsedTime;
        return 1;
    }
    if (kMaxParsedTime < *t) {
        *t = kMaxParsedTime;
        return 1;
    }
    return 0;
}

uint32_t DateToJulianDay(uint16_t day, uint16_t month, uint16_t year) {
    // Zero is the error result. The day is not checked against the length of the month, so 31
    // April gives the same number as 1 May.
    if (year == 0 || month == 0 || day == 0 || month > 12)
        return 0;
    uint32_t y, m;
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    if (month <= 2) {
        y = uint32_t{year} + 4799;
        m = uint32_t{month} + 9;
    } else {
        y = uint32_t{year} + 4800;
        m = uint32_t{month} - 3;
    }
    // 400 years have 146097 days and 4 years 1461. For 2000-03-01, y is 6800 and m is 0, so the
    // sum is 2483649 + 0 + 0 + 1 - 32045 = 2451605.
    return (y / 100 * 146097) / 4 + (y % 100 * 1461) / 4 + (153 * m + 2) / 5 + day - 32045;
}

void JulianDayToDate(uint32_t j, uint16_t* day, uint16_t* month, uint16_t* year, uint16_t* dayOfYear) {
    // Day 0, the error result of DateToJulianDay, gives an all-zero date and leaves dayOfYear
    // unwritten.
    if (j == 0) {
        *day = *month = *year = 0;
        return;
    }
    // Reverses DateToJulianDay. Day 2451605 gives a = 9934599, which is 68 centuries with
    // remainder 3; then e is 0, n is 2 and m is 0, so the date is 1 March 2000.
    uint32_t a = 4 * j + 128179;
    uint32_t c = (a % 146097) | 3;
    uint32_t e = (c % 1461) / 4;
    uint32_t n = 5 * e + 2;
    uint32_t m = n / 153;
    *day = static_cast<uint16_t>((n % 153) / 5 + 1);
    *month = static_cast<uint16_t>(m < 10 ? m + 3 : m - 9);
    *year = static_cast<uint16_t>(100 * (a / 146097) + c / 1461 + (m > 9 ? 1 : 0) - 4800);
    if (dayOfYear)
        *dayOfYear = static_cast<uint16_t>(DayOfYear(*day - 1, *month - 1, *year));
}

// Day, month and result all count from 0: 1 March is day 0 of month 2 and gives 59, or 60 in a
// leap year.
int32_t DayOfYear(int32_t day, int32_t month, int32_t year) {
    if (month < 0 || month > 11)
        return day;
    return day + kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month];
}

void MapToTemplateYear(struct tm* f, int32_t* yearShift) {
    int64_t year = int64_t{f->tm_year} + 1900;
    // Steps back from the weekday to that of 1 January: a Tuesday (2) with day of the year 10
    // gives 2 - 3 = -1, then 6, a Saturday. Adding 14 keeps the remainder non-negative.
    int32_t jan1 = ((f->tm_wday - f->tm_yday % 7) % 7 + 14) % 7;
    int32_t row = jan1 + (f->tm_year < 5 ? 7 : 0);
    // The neighbouring years matter because a zone offset can move the date across New Year, where
    // the day of the year depends on the length of the year before.
    int32_t leapClass = IsLeapYear(year) ? 3 : IsLeapYear(year - 1) ? 1 : IsLeapYear(year + 1) ? 2 : 0;
    int32_t newYear = kTemplateYears[row][leapClass] - 1900;
    if (yearShift)
        *yearShift = f->tm_year - newYear;
    f->tm_year = newYear;
}

int32_t ATime128ToDateFields(ATime128 const& t, struct tm* fields, uint64_t* fraction, int32_t utc) {
    return utc ? UtcBreakdown(t, fields, fraction) : LocalBreakdown(t, fields, fraction);
}

int32_t DateFieldsToATime128(struct tm const& fields, uint64_t fraction, ATime128* t, int32_t utc) {
    if (!utc)
        return LocalCompose(fields, fraction, t);
    int32_t err = UtcCompose(fields, fraction, t);
    // UtcCompose leaves the result untouched on failure, whereas LocalCompose resets it itself.
    if (err)
        *t = ATime128{};
    return err;
}

int32_t ATime128ToDateFieldsAndFraction(ATime128 const& t, struct tm* fields, double* fraction, int32_t utc) {
    constexpr uint64_t kRoundUpFrom = UINT64_MAX - 9215;  // 2^64 - 9216
    ATime128 shown = t;
    // A fraction within about 5e-16 of the next second is shown as that second. Rounding before
    // the breakdown lets the carry run through minutes, days and years.
    if (shown.FractionBits() >= kRoundUpFrom)
        shown = ATime128{shown.WholeSeconds() + 1, 0};
    int32_t err = ATime128ToDateFields(shown, fields, nullptr, utc);
    if (err == 0 && fraction)
        *fraction = ATime128FractionToDouble(shown);
    return err;
}

int32_t DateFieldsAndFractionToATime128(struct tm const& fields, double fraction, ATime128* t, int32_t utc) {
    // Pass a fraction from 0 up to but not including 1; whole seconds in it are not carried into
    // the fields.
    return DateFieldsToATime128(fields, FixedFromDouble(fraction).FractionBits(), t, utc);
}

int32_t ATime128ToZBDateRec(ATime128 const& t, unsigned char utc, ZBDateRec* out) {
    struct tm f;
    double fraction = 0;
    int32_t err = ATime128ToDateFieldsAndFraction(t, &f, &fraction, utc);
    // The record is written only on success.
    if (err)
        return err;
    *out = ZBDateRec{fraction,       f.tm_sec,       f.tm_min,         f.tm_hour,        f.tm_mday,
                     f.tm_mon + 1,   f.tm_year + 1900, f.tm_wday + 1, f.tm_yday + 1,    f.tm_isdst};
    return 0;
}

int32_t ZBDateRecToATime128(ZBDateRec const& rec, unsigned char utc, ATime128* t) {
    struct tm f{};
    f.tm_sec = rec.second;
    f.tm_min = rec.minute;
    f.tm_hour = rec.hour;
    f.tm_mday = rec.dayOfMonth;
    f.tm_mon = rec.month - 1;
    f.tm_year = rec.year - 1900;
    // The weekday and day of the year need not agree with the date, since neither the UTC nor the
    // local path relies on them.
    f.tm_wday = rec.dayOfWeek - 1;
    f.tm_yday = rec.dayOfYear - 1;
    f.tm_isdst = rec.dst;
    return DateFieldsAndFractionToATime128(f, rec.fractionalSeconds, t, utc);
}
