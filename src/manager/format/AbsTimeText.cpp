/*
 * Turns absolute times into text and text into absolute times, led field by field by a
 * TimeFormatParser over the format. Writing splits the time into a struct tm and a 64-bit fraction
 * and appends a piece for each field. Reading starts from the fields of the time passed in,
 * overwrites those the text supplies and converts back, so the caller's time must be set
 * beforehand. The codes c, x and X have to be expanded before either direction;
 * TextToAbsTimeFromQanto does so itself. ClearDateFields and MergeDateFields handle partial dates,
 * in which -1 marks a field not given.
 */
#include "manager/format/AbsTimeText.h"

#include <cstring>
#include <ctime>
#include <limits>

#include "manager/format/DateTimeText.h"
#include "manager/format/RelTimeText.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "manager/time/LocaleInfo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/AbsTimeText";
// The codes written by the C library's conversion of the same letter.
constexpr char kNumberCodes[] = "dHIjmMSUwWyY%";

// Century window of two-digit years: 38 to 99 are 1938 to 1999, 0 to 37 are 2000 to 2037.
int32_t YearOfTwoDigits(int32_t value) {
    // The result counts from 1900 as tm_year does. A number of 100 or more is taken as a full
    // year: 1999 gives 99, while 5 gives 105 for 2005.
    if (value >= 100)
        return value - 1900;
    return value >= 38 ? value : value + 100;
}

// A field's number as an integer: beyond the integers it stands at their
// ends, kept far enough from the lowest that taking a year's 1900 from it
// stays in range.
int32_t FieldNumber(double v) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min() + 1900;
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    // Written as a negated comparison so that NaN enters this branch too; it then fails the second
    // comparison and gives 0.
    if (!(v > kLowest))
        return v <= kLowest ? kLowest : 0;
    return v < kHighest ? int32_t(v) : kHighest;
}

// The nine date fields in their order.
using DateField = int tm::*;
// ClearDateFields and MergeDateFields both walk this table, so a field left out here would be
// neither cleared nor merged.
constexpr DateField kDateFields[] = {&tm::tm_sec,  &tm::tm_min,  &tm::tm_hour, &tm::tm_mday, &tm::tm_mon,
                                    &tm::tm_year, &tm::tm_wday, &tm::tm_yday, &tm::tm_isdst};

// Fractions are written with at most this many digits, as relative times are.
constexpr int32_t kMaxFractionDigits = 63;

// The decimal point and the first digits of the fraction. The digits are
// computed with 15 places at least, so that the rounding of the decimal
// conversion stays below the shown digits and they are cut.
MgErr AppendFraction(ZBSubString* out, uint64_t fraction, int32_t digits, int32_t minDigits) {
    constexpr int32_t kCutPlaces = 15;
    // Up to 15 digits are computed with 15 places; above that minDigits can raise the number of
    // places. For 3 digits, 0.9996 is computed as 0.999600000000000 and shown as ".999", where
    // rounding at 3 places would have carried into the seconds.
    int32_t places = digits <= kCutPlaces ? kCutPlaces : digits > minDigits ? digits : minDigits;
    places = places < kMaxFractionDigits ? places : kMaxFractionDigits;
    int32_t const shown = digits < places ? digits : places;
    TextBuf text;
    MgErr const err = FractionToDecimalText(uint32_t(fraction >> 32), uint32_t(fraction), places, &text, 0);
    // The + 1 skips the digit before the decimal point, and shown + 1 counts the point itself.
    return err ? err : out->Append(text.Text() + 1, shown + 1);
}

// The first run of digits without its leading zeros ("007" is "7", "00" is "0").
int32_t StripLeadingZeros(char* text, int32_t n) {
    int32_t first = 0;
    while (first < n && !IsDigit(text[first]))
        ++first;
    int32_t zeros = 0;
    // Stops while one digit is left, so a zero value keeps its "0". Text without digits, such as
    // the "%" of a percent code, passes unchanged.
    while (first + zeros + 1 < n && text[first + zeros] == '0' && IsDigit(text[first + zeros + 1]))
        ++zeros;
    std::memmove(text + first, text + first + zeros, size_t(n - first - zeros));
    return n - zeros;
}

// The C library's text of one conversion on the fields.
MgErr AppendStrftime(ZBSubString* out, char code, struct tm const& fields, bool stripZeros) {
    constexpr size_t kTextSize = 254;
    char const format[] = {'%', code, 0};
    char text[kTextSize];
    // strftime returns 0 when the text does not fit or is empty, and leaves the buffer undefined
    // in the first case. Going by n, nothing is then read or appended.
    int32_t n = int32_t(std::strftime(text, kTextSize, format, &fields));
    if (stripZeros)
        n = StripLeadingZeros(text, n);
    return out->Append(text, n);
}

// The local zone's name at the fields' time, as the C library gives it.
MgErr AppendZoneName(ZBSubString* out, struct tm const& fields, uint8_t utc) {
    if (utc) {
        TextBuf name;
        GetLocaleTimeInfo()->GetZoneName(&name, 2);
        return out->Append(name);
    }
    // Years outside 1905 to 2036 are moved to a template year before the C library is asked. This
    // is done on a copy, because the caller goes on using the real fields for the rest of the
    // format.
    struct tm copy = fields;
    int32_t const year = copy.tm_year + 1900;
    if (year < 1905 || year > 2036)
        MapToTemplateYear(&copy, nullptr);
    return AppendStrftime(out, 'Z', copy, false);
}

// The local offset from UTC as a relative time under the locale's clock format.
int32_t AppendZoneOffset(ZBSubString* out, ATime128 const& time, struct tm const& fields, uint64_t fraction,
                         uint8_t utc) {
    int32_t offset = 0;
    if (!utc) {
        ATime128 asUtc;
        DateFieldsToATime128(fields, fraction, &asUtc, 1);
        // The local fields read as if they were UTC, less the true time, leave the zone's offset:
        // 14:00 local at 12:00 UTC gives 7200 seconds.
        asUtc -= time;
        // The cast back to a signed number makes offsets west of UTC negative.
        offset = int32_t(asUtc.SecondsAsUInt32());
    }
    TextBuf clock;
    if (MgErr const err = LocaleClockFormat(&clock))
        return err;
    return RelTimeToText(double(offset), &clock, 0, out, 1);
}

// Writes one code field of a time that can be shown.
int32_t AppendCode(TimeFormatParser const& parser, ZBSubString* out, ATime128 const& time,
                   struct tm const& fields, uint64_t fraction, int32_t minFractionDigits, uint8_t utc,
                   bool twentyFour) {
    LocaleTimeInfo const* const locale = GetLocaleTimeInfo();
    TextBuf name;
    char const code = parser.Code();
    switch (code) {
    case 'A': locale->GetDayName(&name, fields.tm_wday); return out->Append(name);
    case 'a': locale->GetShortDayName(&name, fields.tm_wday); return out->Append(name);
    case 'B': locale->GetMonthName(&name, fields.tm_mon); return out->Append(name);
    case 'b': locale->GetShortMonthName(&name, fields.tm_mon); return out->Append(name);
    case 'p':
        // Hours 12 to 23 take the second designator, so noon counts as afternoon and midnight as
        // morning.
        locale->GetDesignator(&name, fields.tm_hour > 11 ? 1 : 0, twentyFour ? 1 : 0);
        return out->Append(name);
    case 'u': return AppendFraction(out, fraction, parser.Digits(), minFractionDigits);
    case 'Z': return AppendZoneName(out, fields, utc);
    case 'z': return AppendZoneOffset(out, time, fields, fraction, utc);
    case 'c':
    case 'X':
    case 'x':
        // These codes write nothing and report no error to the caller; the debug stream is the
        // sole sign that the format was not expanded.
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "Call GetExpandedTimeFormat before calling AbsTimeToText";
        return mgNoErr;
    default:
        // A code that is not in the list is skipped without an error.
        if (std::strchr(kNumberCodes, code) == nullptr)
            return mgNoErr;
        return AppendStrftime(out, code, fields, !parser.NoHashFlag());
    }
}

}  // namespace

void ClearDateFields(struct tm* fields) {
    for (auto field : kDateFields)
        fields->*field = -1;
}

bool MergeDateFields(struct tm* target, struct tm const& source) {
    bool merged = false;
    for (auto field : kDateFields) {
        // A field of -1 in the source leaves the target's value alone. The return value tells
        // whether at least one field was taken over.
        if (source.*field == -1)
            continue;
        target->*field = source.*field;
        merged = true;
    }
    return merged;
}

int32_t AbsTimeToText(ZBSubString const* format, ATime128 const* time, ZBSubString* out, int32_t append,
                      int32_t minFractionDigits, uint8_t utc) {
    if (!format || !time || !out) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return 1;
    }
    struct tm fields = {};
    uint64_t fraction = 0;
    // A time that cannot be split into fields, or lies outside the parsed range, is not an error:
    // literals are still written and each code gets its placeholder.
    bool const shown = ATime128ToDateFields(*time, &fields, &fraction, utc) == 0 && !(*time < kMinParsedTime) &&
                       !(kMaxParsedTime < *time);
    // With append set, the new text follows what out already holds.
    if (!append)
        if (MgErr const err = out->Resize(0))
            return err;
    bool twentyFour = false;
    TimeFormatParser parser(*format);
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        int32_t err;
        if (parser.IsLiteral())
            err = out->Append(parser.FieldText());
        else if (!shown)
            err = FieldPlaceholderText(parser, out, 1);
        else
            err = AppendCode(parser, out, *time, fields, fraction, minFractionDigits, utc, twentyFour);
        if (err)
            return err;
        // Set after the field has been written, so the order in the format counts: in "%H %p" the
        // designator is asked for with the 24-hour flag, in "%p %H" without it.
        twentyFour = twentyFour || (parser.IsCode() && parser.Code() == 'H');
    }
    // A format error met on the way gives 1, but the text of the fields before it stays in out.
    return r < 0 ? 1 : 0;
}

int32_t TextToAbsTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ATime128* time,
                      uint8_t utc) {
    if (!format || !text || !time)
        return 1;
    int32_t const start = offset ? *offset : 0;
    if (start < 0 || start > text->Length())
        return 1;
    struct tm fields = {};
    uint64_t fraction = 0;
    // Fields the text does not mention keep these values, so reading just a clock time leaves the
    // date as it was.
    ATime128ToDateFields(*time, &fields, &fraction, utc);
    static unsigned char const kNoText = 0;
    // An empty text may have a null pointer; a real address keeps the pointer arithmetic below
    // valid.
    unsigned char const* const begin = text->Text() ? text->Text() : &kNoText;
    unsigned char const* const end = begin + text->Length();
    unsigned char const* p = begin + start;

    bool applied = false;
    bool monthSet = false;
    bool daySet = false;
    bool twentyFour = false;
    bool designatorSeen = false;
    int32_t correction = 0;
    int32_t scan = 0;
    TimeFormatParser parser(*format);
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        unsigned char const* const fieldStart = p;
        unsigned char code = 0;
        double v = 0;
        scan = parser.IterText(&p, end, &code, &v);
        // Literals and a scan of 154 change no date field.
        if (!parser.IsCode() || scan < 0 || scan == 154)
            continue;
        int32_t const value = FieldNumber(v);
        applied = true;
        switch (code) {
        case 'a': case 'A': fields.tm_wday = value; break;
        case 'b': case 'B':
            // The first month that differs from the current one wins and later month fields are
            // ignored. A month equal to the current one does not claim the field.
            if (!monthSet && value != fields.tm_mon) {
                fields.tm_mon = value;
                monthSet = true;
            }
            break;
        case 'm':
            // The number counts from 1 and tm_mon from 0, so "3" for March is stored as 2. The
            // value of a month name above already counts from 0.
            if (!monthSet && value - 1 != fields.tm_mon) {
                fields.tm_mon = value - 1;
                monthSet = true;
            }
            break;
        case 'd':
            if (!daySet && value != fields.tm_mday) {
                fields.tm_mday = value;
                daySet = true;
            }
            break;
        case 'j':
            // The day of the year is used while no month or day has been set. The date is moved by
            // the difference in days: from January 10 (tm_yday 9), "32" adds 31 - 9 = 22 days and
            // gives February 1. Converting back refreshes month, day and weekday together.
            if (!monthSet && !daySet && value - 1 != fields.tm_yday) {
                ATime128 t;
                DateFieldsToATime128(fields, fraction, &t, utc);
                t += ATime128::FromDoubles(double(value - 1 - fields.tm_yday) * 24 * 3600, 0);
                ATime128ToDateFields(t, &fields, &fraction, utc);
            }
            break;
        case 'H':
            fields.tm_hour = value;
            twentyFour = true;
            break;
        case 'I': fields.tm_hour = value; break;
        case 'M': fields.tm_min = value; break;
        case 'S': fields.tm_sec = value; break;
        case 'Y': fields.tm_year = value - 1900; break;
        case 'y': fields.tm_year = YearOfTwoDigits(value); break;
        case 'p':
            // The first designator counts, and none does after a 24-hour hour. The shift is worked
            // out here and added after the loop: "3 pm" gives 3 + 12 = 15, "12 am" gives 12 - 12 =
            // 0 and "12 pm" stays 12.
            if (!designatorSeen && !twentyFour) {
                bool const pm = value == 1;
                if (fields.tm_hour == 12)
                    correction = pm ? 0 : -12;
                else if (pm && fields.tm_hour <= 11)
                    correction = 12;
                else if (!pm && fields.tm_hour > 12)
                    correction = -12;
            }
            designatorSeen = true;
            break;
        case 'u': {
            // The digits are read again from the start of the field to fill the 64-bit fraction,
            // which has more bits than the double v can hold. The cursor is a separate one, so p
            // stays where IterText left it.
            char const* cursor = reinterpret_cast<char const*>(fieldStart);
            if (ParseDecimalFraction(&cursor, reinterpret_cast<char const*>(end), &fraction) != 0)
                scan = -142;
            break;
        }
        default: break;  // c X x: no platform date-text parser; U w W z Z are not applied
        }
    }
    int32_t result = r < 0 ? r : scan;
    // Returning here leaves both *offset and *time as the caller passed them.
    if (result < 0)
        return 1;
    if (offset)
        *offset = int32_t(p - begin);
    // When no code was applied, as with a format of literals, the offset still moves but the time
    // is not converted, so it keeps its exact value.
    if (!applied)
        return 0;
    fields.tm_hour += correction;
    // Starting from the old time gives t a defined value even if the conversion sets none. The
    // clamped result is stored whatever the conversion returns, so a nonzero return here does not
    // mean an unchanged *time.
    ATime128 t = *time;
    result = DateFieldsToATime128(fields, fraction, &t, utc);
    ClampToParsedTime(&t);
    *time = t;
    return result;
}

extern "C" int32_t TextToAbsTimeFromQanto(LStrHandle format, LStrHandle text, int32_t* offset, ATime128* time) {
    if (!format || !text)
        return 1;
    TextBuf expanded;
    ZBSubString const source(format);
    // Expansion replaces the locale-dependent codes, which TextToAbsTime does not apply. Its error
    // is passed on before the text is read.
    if (int32_t const r = GetExpandedTimeFormat(nullptr, &source, &expanded, 0))
        return r;
    ZBSubString const input(text);
    // The final 0 makes the fields local time rather than UTC.
    return TextToAbsTime(&expanded, &input, offset, time, 0);
}
