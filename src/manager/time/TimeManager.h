// The time manager: the millisecond tick counter, the current absolute time,
// the calendar over a wide range of years in UTC and in local time, and the
// conversions between engine seconds (since 1904-01-01 00:00 UTC) and system
// seconds (since 1970-01-01 00:00 UTC).
#pragma once

#include <cstdint>
#include <ctime>

// An absolute time: signed whole seconds since 1904-01-01 00:00:00 UTC and a
// fraction of a second in units of 2^-64 s (a 64.64 fixed-point number).
class ATime128 {
public:
    constexpr ATime128() = default;
    constexpr ATime128(int64_t wholeSeconds, uint64_t fractionBits)
        : m_seconds(wholeSeconds), m_fraction(fractionBits) {}
    // From the four 32-bit words: seconds high and low, fraction high and low.
    constexpr ATime128(uint32_t secHi, uint32_t secLo, uint32_t fracHi, uint32_t fracLo)
        : m_seconds(static_cast<int64_t>((uint64_t{secHi} << 32) | secLo)),
          m_fraction((uint64_t{fracHi} << 32) | fracLo) {}
    // The sum of the two values, each taken as 64.64 fixed point; values
    // beyond the 64-bit seconds saturate and NaN counts as 0.
    static ATime128 FromDoubles(double wholeSeconds, double fraction);

    // The four 32-bit words; a null pointer skips that word.
    void Get(uint32_t* secHi, uint32_t* secLo, uint32_t* fracHi, uint32_t* fracLo) const;
    constexpr int64_t WholeSeconds() const { return m_seconds; }
    constexpr uint64_t FractionBits() const { return m_fraction; }
    void SetWholeSeconds(long long const& s) { m_seconds = s; }
    void SetFractionBits(unsigned long long const& f) { m_fraction = f; }
    // The low 32 bits of the whole seconds.
    constexpr uint32_t SecondsAsUInt32() const { return static_cast<uint32_t>(m_seconds); }

    explicit operator double() const;
    ATime128& operator+=(ATime128 const& b);
    ATime128& operator-=(ATime128 const& b);
    friend constexpr bool operator==(ATime128 const& a, ATime128 const& b) {
        return a.m_seconds == b.m_seconds && a.m_fraction == b.m_fraction;
    }
    friend constexpr bool operator<(ATime128 const& a, ATime128 const& b) {
        return a.m_seconds < b.m_seconds || (a.m_seconds == b.m_seconds && a.m_fraction < b.m_fraction);
    }

private:
    int64_t m_seconds = 0;
    uint64_t m_fraction = 0;
};

double ATime128SecondsToDouble(ATime128 const& t);  // whole seconds only
double ATime128FractionToDouble(ATime128 const& t);  // fraction only, [0, 1)

// Seconds between 1904-01-01 and 1970-01-01.
inline constexpr uint32_t kEpochDelta = 2082844800u;
// Julian day number of 1904-01-01.
inline constexpr uint32_t kJulianDay1904 = 2416481u;

inline constexpr ATime128 k1904Time{0, 0};
// The earliest and the latest time stamp: whole seconds -2^63, and the
// seconds of words 0x7FFFFFFF, 0, 0, 0 (not 2^63 - 1).
inline constexpr ATime128 kMinATime128{INT64_MIN, 0};
inline constexpr ATime128 kMaxATime128{0x7FFFFFFF00000000, 0};
inline constexpr ATime128 k2037Time{4228765200, 0};        // 2038-01-01 01:00:00
inline constexpr ATime128 kMinParsedTime{-9593251200, 0};  // 1600-01-01 00:00:00
inline constexpr ATime128 kMaxParsedTime{34618060800, 0};  // 3001-01-01 00:00:00
// 100-nanosecond intervals from 1601-01-01 to 1904-01-01.
inline constexpr uint64_t k_1904FileTime = 95616288000000000ull;

// The broken-down record of the engine's date functions.
struct ZBDateRec {
    double fractionalSeconds;  // [0, 1)
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;  // 1 to 31
    int32_t month;       // 1 to 12
    int32_t year;        // the full year
    int32_t dayOfWeek;   // 1 to 7, 1 = Sunday
    int32_t dayOfYear;   // 1 to 366
    int32_t dst;
};

// The record of the exported SecsToDate and DateToSecs.
struct SecsDateRec {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;
    int32_t year;
    int32_t dayOfWeek;
    int32_t dayOfYear;
    int32_t dst;
};

struct MilliTimeStamp {
    uint32_t seconds;  // engine seconds
    uint16_t millis;   // may reach 1000
};

extern "C" {

// The platform's tick counter, one tick a millisecond; wraps at 2^32.
uint32_t MilliSecs(void);
// a - b in wrapping arithmetic: positive when a is later than b.
int32_t MillisecCmp(uint32_t a, uint32_t b);

// The current time as seconds since 1904 (fraction included).
void GetFloat64Time(double* out);
// The current time as whole engine seconds rounded to the nearest; 0 before
// 1904 and 4294967295 from 2040-02-06 06:28:15 on.
uint32_t TimeInSecs(void);

// Engine seconds to system seconds and back, in place, wrapping in 32 bits.
void StdToT(uint32_t* secs);
void TToStd(uint32_t* secs);

// Local time; an invalid date gives 0.
void SecsToDate(uint32_t engineSeconds, SecsDateRec* out);
uint32_t DateToSecs(SecsDateRec const* in);

}  // extern "C"

// The current time from the real-time clock, in 64-bit seconds; the zero time
// when the clock cannot be read.
void GetCurrentATime128(ATime128* out);
// The time of a reading of the real-time clock (seconds since 1970).
ATime128 ATime128FromSystemTime(int64_t systemSeconds, int32_t nanoseconds);
void GetMilliTimeStamp(MilliTimeStamp* out);

// The locale's time-format record: made when missing; refreshed with its zone names; released.
void TimeMgrInitLocaleTime();
void TimeMgrRefreshLocaleTime();
void TimeMgrDisposeLocaleTime();
// The millisecond stamp of a time held as seconds since 1904.
void MilliTimeStampFromFloat64(double secs, MilliTimeStamp* out);

// System seconds (signed, 1970-based) of engine seconds (signed, 1904-based).
constexpr int64_t EngineToSystemSeconds(int64_t engineSeconds) {
    return engineSeconds - int64_t{kEpochDelta};
}
constexpr int64_t SystemToEngineSeconds(int64_t systemSeconds) {
    return systemSeconds + int64_t{kEpochDelta};
}
// The same as the unsigned 32-bit engine seconds of file dates: held at 0
// before 1904 and at 4294967295 from 2040 on.
constexpr uint32_t SystemToEngineSecondsU32(int64_t systemSeconds) {
    int64_t const s = SystemToEngineSeconds(systemSeconds);
    return s < 0 ? 0u : s > int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(s);
}

// From a count of 100-nanosecond intervals since 1601-01-01 in two halves.
void ATime128FromFileTime(ATime128* out, uint32_t const* high, uint32_t const* low);
// Moves a time into [kMinParsedTime, kMaxParsedTime]: 1 when it was moved.
int32_t ClampToParsedTime(ATime128* t);

// The Julian day number of a date, 0 for an invalid one; days beyond the
// month's length run on into the next.
uint32_t DateToJulianDay(uint16_t day, uint16_t month, uint16_t year);
// A Julian day number as a date; 0 gives zeros (dayOfYear then untouched).
void JulianDayToDate(uint32_t julianDay, uint16_t* day, uint16_t* month, uint16_t* year,
                     uint16_t* dayOfYear);
// 0-based day of the year of a 0-based day and month.
int32_t DayOfYear(int32_t day, int32_t month, int32_t year);

// Broken-down fields (the C library's record) of a time; 0, or 1 for a time
// the arithmetic cannot represent. UTC when utc is nonzero, else local time.
int32_t ATime128ToDateFields(ATime128 const& t, struct tm* fields, uint64_t* fraction, int32_t utc);
// The time of broken-down fields; 0, or 1 with the zero time.
int32_t DateFieldsToATime128(struct tm const& fields, uint64_t fraction, ATime128* t, int32_t utc);
int32_t ATime128ToDateFieldsAndFraction(ATime128 const& t, struct tm* fields, double* fraction,
                                        int32_t utc);
int32_t DateFieldsAndFractionToATime128(struct tm const& fields, double fraction, ATime128* t,
                                        int32_t utc);
// Moves the fields into the template year of the same calendar; the shift is
// the old tm_year minus the new one.
void MapToTemplateYear(struct tm* fields, int32_t* yearShift);

int32_t ATime128ToZBDateRec(ATime128 const& t, unsigned char utc, ZBDateRec* out);
int32_t ZBDateRecToATime128(ZBDateRec const& rec, unsigned char utc, ATime128* t);
