#include "manager/AbsTimeText.h"

#include <ctime>

#include "manager/DateTimeText.h"
#include "manager/PrintfEntry.h"
#include "manager/TimeFormatParser.h"

namespace {

// Century window of two-digit years: 38 to 99 are 1938 to 1999, 0 to 37 are 2000 to 2037.
int32_t YearOfTwoDigits(int32_t value) {
    if (value >= 100)
        return value - 1900;
    return value >= 38 ? value : value + 100;
}

}  // namespace

int32_t ExpandTimeFormat(ZBSubString const& format, ZBSubString* out) {
    if (!out)
        return 1;
    TimeFormatParser parser(format);
    if (!parser.IsValid(1))
        return 1;
    TextBuf result;
    int32_t r = parser.Restart();
    MgErr err = mgNoErr;
    for (; r >= 0 && parser.HasField() && err == mgNoErr; r = parser.Next()) {
        char const code = parser.IsCode() ? parser.Code() : 0;
        if (code == 'c' || code == 'x' || code == 'X') {
            TextBuf local;
            err = parser.GetOSTimeFormat(&local);
            if (err == mgNoErr)
                err = result.Append(local);
        } else if (code == 'S' && parser.Digits() > 0) {
            unsigned char text[32];
            int32_t const n = SPrintf(text, reinterpret_cast<unsigned char const*>("%%S%%%du"), parser.Digits());
            err = result.Append(text, n);
        } else {
            err = result.Append(parser.FieldText());
        }
    }
    if (err != mgNoErr)
        return err;
    if (MgErr const e = out->Assign(result))
        return e;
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
    ATime128ToDateFields(*time, &fields, &fraction, utc);
    unsigned char const* const begin = text->Text();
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
        if (!parser.IsCode() || scan < 0 || scan == 154)
            continue;
        int32_t const value = int32_t(v);
        applied = true;
        switch (code) {
        case 'a': case 'A': fields.tm_wday = value; break;
        case 'b': case 'B':
            if (!monthSet && value != fields.tm_mon) {
                fields.tm_mon = value;
                monthSet = true;
            }
            break;
        case 'm':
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
            char const* cursor = reinterpret_cast<char const*>(fieldStart);
            if (ParseDecimalFraction(&cursor, reinterpret_cast<char const*>(end), &fraction) != 0)
                scan = -142;
            break;
        }
        default: break;  // c X x: no platform date-text parser; U w W z Z are not applied
        }
    }
    int32_t result = r < 0 ? r : scan;
    if (result < 0)
        return 1;
    if (offset)
        *offset = int32_t(p - begin);
    if (!applied)
        return 0;
    fields.tm_hour += correction;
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
    if (int32_t const r = ExpandTimeFormat(ZBSubString(format), &expanded))
        return r;
    ZBSubString const input(text);
    return TextToAbsTime(&expanded, &input, offset, time, 0);
}
