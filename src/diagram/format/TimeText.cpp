/*
 * Turns diagram values into time text and back by reducing the value's type to a plain numeric
 * code, converting the data to an ATime128 or to seconds as a double, and passing that to the
 * global function of the same name. The leading :: in those calls matters, since the namespace
 * functions would otherwise find themselves. Infinities and NaN have no calendar or duration form,
 * so they are caught before the time conversion and go through the plain number routines.
 * FormatDateTimeString sits on top: it expands the format, finds a type descriptor for the type
 * code and calls the absolute-time writer.
 */
#include "diagram/format/TimeText.h"

#include <cmath>
#include <cstring>

#include "execsupp/values/AbsTimeOps.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/format/AbsTimeText.h"
#include "manager/format/NumText.h"
#include "manager/format/RelTimeText.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "typedesc/builtin/TDTable.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/TimeText";
// Masked to its low 16 bits (0xFFFE) where it is passed to NumToText.
constexpr int32_t kNonFiniteAbsCode = -2;  // two digits after the point
constexpr int32_t kNonFiniteAbsSize = 5;
constexpr int32_t kNonFiniteRelCode = 4;  // scientific, four significant digits
constexpr int32_t kNonFiniteRelSize = 200;
constexpr int32_t kTimeStampDigits = 19;
constexpr int32_t kFloatDigits = 5;
constexpr int32_t kTimeStampTDEntry = 378;  // the built-in table's time stamp

// The plain numeric code (1 to 14) of a type of code 1 to 30, unit and enum
// variants read as their plain type; 0 for anything else.
int32_t NumericCode(TDR const& type) {
    int32_t const code = type.GetTypeCode();
    if (code < 1 || code > 30)
        return 0;
    // Clearing bit 0x10 maps 17 to 30 onto 1 to 14, so 26 reads as 10. Codes 15 and 16 become 15
    // and 0, which the range test turns into 0.
    int32_t const plain = code & ~0x10;
    return plain >= kNumInt8 && plain <= kNumComplexExtended ? plain : 0;
}

bool IsFloatCode(int32_t code) { return GetNumClass(code) == kNumClassFloat; }
bool IsComplexCode(int32_t code) { return GetNumClass(code) == kNumClassComplex; }

// Integer codes count as finite, and so do complex ones, whose parts are not looked at; a caller
// that accepts complex values has to test for them separately. Extended data is read as a double.
bool IsFinite(int32_t code, unsigned char const* data) {
    double v = 0;
    if (code == kNumSingle) {
        float f;
        std::memcpy(&f, data, sizeof f);
        return std::isfinite(f);
    }
    if (code != kNumDouble && code != kNumExtended)
        return true;
    std::memcpy(&v, data, sizeof v);
    return std::isfinite(v);
}

// The copy by memcpy puts no alignment demand on data. Null data yields a default-constructed
// ATime128.
ATime128 LoadTime(unsigned char const* data) {
    ATime128 t;
    if (data)
        std::memcpy(&t, data, sizeof t);
    return t;
}

// The time of a time stamp or of seconds of a numeric code (0 without data).
ATime128 TimeOf(ZBDataPtr const& value, int32_t code) {
    if (value.Type().IsTimestamp())
        return LoadTime(value.Data());
    ATime128 t;
    // The last argument of ConvertTime gives the direction: 1 reads the number into the time, 0
    // (used in TextToAbsTime) writes the time out as a number.
    if (value.Data() && code != 0)
        ConvertTime(&t, static_cast<short>(code), value.Data(), 1);
    return t;
}

double SecondsOf(ZBDataPtr const& value, int32_t code) {
    double v = 0;
    if (value.Data() && code != 0)
        ConvertNum(code, value.Data(), kNumDouble, &v);
    return v;
}

// Setting bit 0x20 folds ASCII capitals to small letters ('I' 0x49 becomes 'i' 0x69), so word must
// be given in small letters. Only the beginning is compared, so "Infinity" passes for "inf".
bool StartsNoCase(unsigned char const* p, unsigned char const* end, char const* word) {
    for (; *word; ++word, ++p)
        if (p == end || (*p | 0x20) != *word)
            return false;
    return true;
}

// At offset: optional blanks and signs, then "inf" or "nan" in any case.
bool NonFiniteAhead(ZBSubString const& text, int32_t offset) {
    // The offset must already lie within the text, which ClampedOffset sees to; at the very end
    // both comparisons fail without reading a byte.
    unsigned char const* p = text.Text() + offset;
    unsigned char const* const end = text.Text() + text.Length();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '-' || *p == '+'))
        ++p;
    return StartsNoCase(p, end, "inf") || StartsNoCase(p, end, "nan");
}

// A null or negative offset means the start, and one past the end means the end: 9 in a text of 5
// bytes becomes 5. The text itself must not be null, so callers test it first.
int32_t ClampedOffset(ZBSubString const* text, int32_t const* offset) {
    int32_t const at = offset ? *offset : 0;
    return at < 0 ? 0 : at > text->Length() ? text->Length() : at;
}

}  // namespace

namespace timetext {

int32_t AbsTimeDefaultDigits(TDR const& type) {
    if (type.IsTimestamp())
        return kTimeStampDigits;
    return IsFloatCode(NumericCode(type)) ? kFloatDigits : 0;
}

int32_t RelTimeDefaultDigits(int32_t numericCode, double value) {
    int32_t const precision = numericCode == kNumSingle ? 6
                              : numericCode == kNumDouble || numericCode == kNumExtended ? 15
                                                                                         : 0;
    if (precision == 0)
        return 0;
    double const magnitude = std::fabs(value);
    // Zero and non-finite values are given exponent 0, because log10 would yield an infinity or
    // NaN that cannot be cast to an integer.
    int32_t const exponent =
        magnitude == 0 || !std::isfinite(magnitude) ? 0 : static_cast<int32_t>(std::floor(std::log10(magnitude)));
    // For the Float64 123.4 the exponent is 2, giving 15 - 3 = 12 digits; for 0.05 it is -2,
    // giving 15 + 1 = 16. A Float32 of 1e7 gives 6 - 8 = -2, raised to 0 below.
    int32_t const digits = precision - (exponent + 1);
    return digits < 0 ? 0 : digits;
}

MgErr AbsTimeToText(ZBSubString const* format, ZBDataPtr const& value, ZBSubString* out, int32_t append, uint8_t utc) {
    if (!out)
        return mgArgErr;
    int32_t const code = NumericCode(value.Type());
    if (!value.Type().IsTimestamp()) {
        // A time stamp has no numeric code, so this test applies to the other types only. Failing
        // here leaves out as it was, whatever append says.
        if (code == 0 || IsComplexCode(code)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "AbsTimeToText called with inappropriate ZBDataPtr";
            return mgArgErr;
        }
        // Null data is not an error: it skips this branch and is written as the time TimeOf gives
        // without data.
        if (value.Data() && !IsFinite(code, value.Data())) {
            char text[kNonFiniteAbsSize] = {};
            int32_t const n = NumToText(value.Data(), code, kNonFiniteAbsCode & 0xFFFF, text, kNonFiniteAbsSize);
            if (n <= 0)
                return mgArgErr;
            return append ? out->Append(text, n) : out->Assign(text, n);
        }
    }
    ATime128 const t = TimeOf(value, code);
    return ::AbsTimeToText(format, &t, out, append, AbsTimeDefaultDigits(value.Type()), utc);
}

MgErr RelTimeToText(ZBSubString const* format, ZBDataPtr const& value, ZBSubString* out, int32_t append) {
    if (!out)
        return mgArgErr;
    // Emptying out first means that an error below leaves no old text behind, and that both
    // writers further down can append unconditionally.
    if (!append)
        out->Resize(0);
    int32_t const code = NumericCode(value.Type());
    if (code == 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "RelTimeToText called with non-numeric data";
        return mgArgErr;
    }
    // Complex values are accepted here, unlike in AbsTimeToText, and are written as plain numbers,
    // finite or not.
    if (value.Data() && (IsComplexCode(code) || !IsFinite(code, value.Data()))) {
        char text[kNonFiniteRelSize] = {};
        int32_t const n = NumToText(value.Data(), code, kNonFiniteRelCode, text, kNonFiniteRelSize);
        MgErr const err = n > 0 ? out->Append(text, n) : MgErr{mgArgErr};
        if (err)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Couldn't make a Inf/-Inf/NaN for Relative Time";
        return err;
    }
    double const seconds = SecondsOf(value, code);
    return ::RelTimeToText(seconds, format, RelTimeDefaultDigits(code, seconds), out, 1);
}

MgErr TextToAbsTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ZBDataPtr const& input,
                    ZBDataPtr const& output, uint8_t utc) {
    if (!text)
        return mgArgErr;
    int32_t const inCode = NumericCode(input.Type());
    int32_t const outCode = NumericCode(output.Type());
    if (IsComplexCode(inCode)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "no complex time allowed in TextToAbsTime";
        return mgArgErr;
    }
    // The scan works on a copy of the offset; the caller's is written only after a successful
    // read.
    int32_t at = ClampedOffset(text, offset);
    // This comes before the type checks and the time parser, so for such a text the format and the
    // input's time play no part.
    if (IsFloatCode(outCode) && NonFiniteAhead(*text, at)) {
        char const* p = reinterpret_cast<char const*>(text->Text()) + at;
        char const* const start = p;
        // Without an output buffer the number is still scanned, because the distance p moves is
        // what advances the offset.
        if (output.Data())
            SciStrToTypedNum(&p, text->Length() - at, outCode, output.Data(), gDecimalPt);
        else
            SciStrToDouble(&p, text->Length() - at, gDecimalPt, 0);
        if (offset)
            *offset = at + static_cast<int32_t>(p - start);
        return mgNoErr;
    }
    bool const timeIn = input.Type().IsTimestamp() || (inCode != 0 && !IsFloatCode(inCode));
    bool const timeOut = output.Type().IsTimestamp() || (outCode != 0 && !IsComplexCode(outCode));
    if ((!IsFloatCode(outCode) && !timeIn) || !timeOut) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad Data Type";
        return mgArgErr;
    }
    // The parser receives the input's time in t and changes it in place, so t has to be filled
    // before the call.
    ATime128 t = TimeOf(input, inCode);
    if (MgErr err = ::TextToAbsTime(format, text, &at, &t, utc))
        return err;
    if (offset)
        *offset = at;
    // A null output is allowed: the text has been checked and the offset moved, and nothing is
    // stored.
    if (!output.Data())
        return mgNoErr;
    if (output.Type().IsTimestamp())
        std::memcpy(output.Data(), &t, sizeof t);
    else
        ConvertTime(&t, static_cast<short>(outCode), output.Data(), 0);
    return mgNoErr;
}

MgErr TextToRelTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ZBDataPtr const& value) {
    int32_t const code = NumericCode(value.Type());
    if (code == 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Non-numeric data in TextToRelTime";
        return mgArgErr;
    }
    if (!text)
        return mgArgErr;
    int32_t at = ClampedOffset(text, offset);
    double seconds = 0;
    MgErr const err = ::TextToRelTime(format, text, &at, &seconds);
    // Unlike in TextToAbsTime, the offset is written back even when the scan failed, together with
    // the seconds held at that point.
    if (offset)
        *offset = at;
    if (value.Data())
        ConvertNum(kNumDouble, &seconds, code, value.Data());
    return err;
}

}  // namespace timetext

MgErr FormatDateTimeString(LStrHandle format, short type, unsigned char* data, unsigned char utc, LStrHandle* result) {
    TextBuf expanded;
    {
        // Only a missing handle or an empty master pointer selects "%c"; a handle to a string of
        // length 0 is passed on as it is.
        ZBSubString const given = format && *format ? ZBSubString(format) : ZBSubString("%c");
        // A format that does not expand is used as it stands.
        if (GetExpandedTimeFormat(nullptr, &given, &expanded, 0))
            expanded.Assign(given);
    }
    TDR const* td = nullptr;
    if (type == kTimeStampTypeCode)
        td = &GetBuiltInTD(kTimeStampTDEntry);
    else if (type >= 1 && type <= 30)
        td = &GetBuiltInTD(type & ~0x10);
    if (!td || td->IsEmpty()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "FormatDateTimeString called with bad datatype";
        return mgArgErr;
    }
    if (!data || !result)
        return mgArgErr;
    // The text is built in a local buffer, so *result keeps its old content if the formatting
    // fails.
    TextBuf text;
    if (MgErr err = timetext::AbsTimeToText(&expanded, ZBDataPtr(*td, data), &text, 0, utc))
        return err;
    return LStrHandleSetFromBuf(result, text.Text(), text.Length());
}

MgErr InstallTimeTextGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(586, FormatDateTimeString),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
