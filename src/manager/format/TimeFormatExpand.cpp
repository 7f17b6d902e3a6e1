// Plain time formats of specifiers and format strings.

#include "manager/format/TimeFormatExpand.h"

#include <cmath>

#include "manager/format/FormatParser.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "manager/time/LocaleInfo.h"

// Builds plain time formats from specifiers, format texts, input texts and values. Absolute times
// end in ExpandAbsolute, which walks the format with TimeFormatParser and rebuilds it field by
// field. Relative times first settle how many units to show, from the value or the text, and leave
// the building to RelativeFormat. Nothing is kept between calls: the locale's separator and
// formats are fetched each time.
static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/TimeFormatExpand";

unsigned char const* Fmt(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

// "%H" s "%M" s "%S", "%M" s "%S" or "%S" by the number of units, then the
// specifier's fraction digits and "#" flag.
MgErr RelativeFormat(int32_t units, FormatSpecParser const* spec, ZBSubString* out) {
    TextBuf separator;
    GetLocaleTimeInfo()->GetLocaleFormat(kLocaleTimeSeparator, &separator);
    MgErr err = units >= 3   ? out->Printf(Fmt("%%H%h%%M%h%%S"), &separator, &separator)
                : units == 2 ? out->Printf(Fmt("%%M%h%%S"), &separator)
                             : out->Assign("%S");
    int32_t const precision = spec ? spec->GetPrecision() : 0;
    // Three units, a ":" separator and precision 3 give "%H:%M:%S%3u"; a null spec or a precision
    // of zero adds no fraction code.
    if (!err && precision > 0)
        err = out->PrintfAppend(Fmt("%%%du"), precision);
    // The flag goes right behind the first percent sign, so only the largest unit carries it:
    // "%#H:%M:%S".
    if (!err && spec && spec->HashFlag())
        err = out->Insert("#", out->Find("%", 0) + 1);
    return err;
}

// A plain absolute-time format: the locale codes replaced by the locale's
// formats and seconds with digits by seconds and a fraction.
int32_t ExpandAbsolute(ZBSubString const& source, ZBSubString* out) {
    TimeFormatParser parser(source);
    if (!parser.IsValid(1))
        return 1;
    TextBuf result;
    // IsValid has already walked the parser to the end, so the walk must start over. r outlives
    // the loop because the status of the last Next is the result.
    int32_t r = parser.Restart();
    for (; r >= 0 && parser.HasField(); r = parser.Next()) {
        char const code = parser.IsCode() ? parser.Code() : 0;
        int32_t err = mgNoErr;
        // One pass is enough, as GetOSTimeFormat lets none of these three codes through in what it
        // returns.
        if (code == 'c' || code == 'X' || code == 'x') {
            TextBuf local;
            err = parser.GetOSTimeFormat(&local);
            if (!err)
                err = result.Append(local);
        } else if (code == 'S' && parser.Digits() > 0) {
            // "%3S" becomes "%S%3u".
            err = result.PrintfAppend(Fmt("%%S%%%du"), parser.Digits());
        } else if (parser.IsLiteral()) {
            err = AppendFormatLiteral(&result, parser.FieldText());
        } else {
            err = result.Append(parser.FieldText());
        }
        if (err)
            return err;
    }
    // Building in result first keeps out untouched when a field fails midway.
    if (MgErr const err = out->Assign(result))
        return err;
    return r;
}

}  // namespace

int32_t GetExpandedTimeFormat(FormatSpecParser const* spec, ZBSubString const* text, ZBSubString* out,
                              double value) {
    char const conversion = spec ? spec->Conversion() : 0;
    if (out && (conversion == 'T' || (!spec && text))) {
        if (!spec)
            return ExpandAbsolute(*text, out);
        if (spec->HasCustomText())
            return ExpandAbsolute(spec->CustomText(), out);
        TextBuf source;
        if (MgErr const err = source.Printf(Fmt("%%.%dX %%x"), spec->GetPrecision()))
            return err;
        return ExpandAbsolute(source, out);
    }
    // A null spec leaves conversion at 0, so spec can be used freely in this branch. Custom text
    // is copied as it stands, without locale expansion.
    if (out && conversion == 't') {
        if (spec->HasCustomText())
            return out->Assign(spec->CustomText());
        return text ? RelTimeFormatFromText(text, nullptr, spec, out) : RelTimeFormatFromValue(spec, out, value);
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg/Unhandled Case";
    return 1;
}

MgErr LocaleClockFormat(ZBSubString* out) {
    if (!out)
        return mgArgErr;
    char buffer[10] = "";
    ZBSubString separator(int32_t(sizeof buffer), buffer);
    GetLocaleTimeInfo()->GetLocaleFormat(kLocaleTimeSeparator, &separator);
    return out->Printf(Fmt("%%H%h%%M%h%%S"), &separator, &separator);
}

int32_t RelTimeFormatFromValue(FormatSpecParser const* spec, ZBSubString* out, double value) {
    if (!out) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return 1;
    }
    // The sign plays no part: -75 counts as 75 and gives "%M:%S", 3600 gives all three units and
    // 59.9 only "%S".
    double const magnitude = std::fabs(value);
    return RelativeFormat(magnitude >= 3600 ? 3 : magnitude >= 60 ? 2 : 1, spec, out);
}

int32_t RelTimeFormatFromText(ZBSubString const* text, int32_t* offset, FormatSpecParser const* spec,
                              ZBSubString* out) {
    if (!out) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad arg";
        return 1;
    }
    int32_t const length = text && text->Text() ? text->Length() : 0;
    int32_t const start = offset ? *offset : 0;
    int32_t separators = 0;
    int32_t at = start;
    if (text && start >= 0 && start <= length) {
        char const* const begin = reinterpret_cast<char const*>(text->Text());
        TextBuf separator;
        GetLocaleTimeInfo()->GetLocaleFormat(kLocaleTimeSeparator, &separator);
        int32_t const n = separator.Length();
        if (at < length && begin[at] == '-')
            ++at;
        for (; separators < 2; ++separators) {
            char const* p = begin + at;
            DecStrToNum(&p, length - at, kNumInt32);
            at = int32_t(p - begin);
            // A separator counts only when more text follows it. "12:34" passes one and gives two
            // units, while "12:" stops in front of the separator and gives one.
            if (length - at <= n || ZBSubString(begin + at, n).CompareNoCase(separator) != 0)
                break;
            at += n;
        }
    }
    // With two separators passed, the offset ends before the third part: 6 for "12:34:56".
    if (offset && at > start)
        *offset = at;
    return RelativeFormat(separators + 1, spec, out);
}
