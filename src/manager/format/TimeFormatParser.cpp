// Time format parsers.

#include "manager/format/TimeFormatParser.h"

#include <cmath>
#include <cstring>

#include "manager/format/AbsTimeText.h"
#include "manager/format/NumText.h"
#include "manager/format/RelTimeText.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatExpand.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ByteCompare.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"
#include "manager/time/LocaleInfo.h"

// Cuts a time format into fields and reads input text against them. Restart and Next move through
// the parser's own copy of the format and leave the current literal or code in the members;
// IterText then reads the text for that field, so a caller alternates the two. RelTimeFormatParser
// narrows the accepted codes and carries a minus sign from field to field. Names and formats of
// the locale come from GetLocaleTimeInfo, and "%c", "%X", "%x" and "%z" are read by the whole-text
// time readers under a format of their own. A negative status ends a walk, others let it go on.
static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/TimeFormatParser";

// The codes Next accepts; another character after the percent sign turns the field into literal
// text. "%" and "D" have no row in kCodes, so InfoOf returns null for them.
constexpr char kTimeCodes[] = "%ABDHIMSUWXYZabcdjmpuwxyz";
constexpr char kRelativeCodes[] = "DHMSWdu";

// How the code fields of absolute times scan and show.
struct CodeInfo {
    char code;
    int8_t maxDigits;  // 0: not a numeric code
    // A clamped number is pulled into low to high instead of being refused: "47" for "%H" reads as
    // 23.
    bool clamped;
    int16_t low;
    int16_t high;
    int16_t noMatch;
    // Shown for a field without a value, and accepted back by IterText in place of one.
    char const* placeholder;
};

// "W" is the one numeric code that is not clamped, so any two digits pass, and "y" takes up to
// four digits, not two.
constexpr CodeInfo kCodes[] = {
    {'a', 0, false, 0, 0, -143, "SWkNm"},  {'A', 0, false, 0, 0, -144, "LWkNm"},
    {'b', 0, false, 0, 0, -146, "SMnNm"},  {'B', 0, false, 0, 0, -145, "LMnNm"},
    {'c', 0, false, 0, 0, -150, ""},       {'d', 2, true, 1, 31, -134, "DD"},
    {'H', 2, true, 0, 23, -130, "00"},     {'I', 2, true, 1, 12, -131, "00"},
    {'j', 3, true, 1, 366, -138, "00"},    {'m', 2, true, 1, 12, -135, "MM"},
    {'M', 2, true, 0, 59, -132, "00"},     {'p', 0, false, 0, 0, -148, ""},
    {'S', 2, true, 0, 59, -133, "00"},     {'u', 0, false, 0, 0, -142, ""},
    {'U', 2, true, 0, 53, -139, "00"},     {'w', 1, true, 0, 6, -140, "0"},
    {'W', 2, false, 0, 0, -141, "00"},     {'x', 0, false, 0, 0, -151, ""},
    {'X', 0, false, 0, 0, -149, ""},       {'y', 4, true, 0, 2052, -136, "YY"},
    {'Y', 4, true, 1600, 3000, -137, "YYYY"}, {'Z', 0, false, 0, 0, -147, "###"},
    {'z', 0, false, 0, 0, -130, ""},  // the offset's clock did not read
};

// A locale format field whose text did not read under the locale's format.
constexpr int32_t kLocaleFormatNoMatch = -151;

CodeInfo const* InfoOf(char code) {
    for (CodeInfo const& info : kCodes)
        if (info.code == code)
            return &info;
    return nullptr;
}

// The test for 0 is needed because strchr also finds the terminating null of the set.
bool IsOneOf(char c, char const* set) { return c != 0 && std::strchr(set, c) != nullptr; }

bool IsWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Zero bytes count as equal, so an empty placeholder matches at any position and takes nothing.
bool EqualNoCase(unsigned char const* a, unsigned char const* b, int32_t n) {
    return n <= 0 || zb::DiffBytesNoCase(a, b, std::size_t(n), ToLower) == 0;
}

// IterText refuses a null start, so a substring without text is given the address of this byte
// instead.
unsigned char const kNoText = 0;

unsigned char const* TextBegin(ZBSubString const& s) { return s.Text() ? s.Text() : &kNoText; }

}  // namespace

// ---------------------------------------------------------------------------

TimeFormatParser::TimeFormatParser(ZBSubString const& format) {
    // The fields are found by pointers into the format, so the parser works on a copy that lives
    // as long as it does.
    LStrFromPtr(&m_text, format.Length(), format.Text());
    m_pos = Begin();
}

TimeFormatParser::~TimeFormatParser() {
    DSDisposeHandle(reinterpret_cast<UHandle>(m_text));
    DSDisposeHandle(reinterpret_cast<UHandle>(m_unescaped));
}

char const* TimeFormatParser::Begin() const { return m_text ? reinterpret_cast<char const*>((*m_text)->str) : ""; }

char const* TimeFormatParser::End() const { return Begin() + LHStrLen(m_text); }

bool TimeFormatParser::HasField() const { return m_fieldStart && m_fieldStart < End(); }

// Clearing m_fieldStart tells Next that this is a first field, so even an empty format starts
// without the past-the-end status.
int32_t TimeFormatParser::Restart() {
    m_pos = Begin();
    m_twentyFour = 0;
    m_fieldStart = nullptr;
    return Next();
}

int32_t TimeFormatParser::Next() {
    char const* const end = End();
    // Judged before m_fieldStart moves on: the call that first arrives at the end still returns
    // kFmtNoErr, and only the one after it kFmtPastLastField.
    int32_t const r = (!m_fieldStart || m_fieldStart < end) ? kFmtNoErr : kFmtPastLastField;
    m_fieldStart = m_pos;
    // A lone percent sign at the end has no code after it and goes to the literal branch below.
    if (end - m_pos >= 2 && *m_pos == '%') {
        m_isLiteral = 0;
        char const* p = m_pos + 1;
        m_hashFlag = *p == '#';
        if (m_hashFlag && ++p == end)
            return kFmtHashAtEnd;
        // A number after the dot replaces the one before it: "%3S" and "%.3S" both give 3, "%3.2S"
        // gives 2, and "%S" gives 0.
        m_digits = 0;
        if (IsDigit(*p))
            m_digits = DecStrToNum(&p, int32_t(end - p), kNumInt32);
        if (p < end && *p == '.') {
            ++p;
            if (p < end && IsDigit(*p))
                m_digits = DecStrToNum(&p, int32_t(end - p), kNumInt32);
        }
        if (p == end) {
            // Modifiers without a code: the text stays literal.
            m_isLiteral = 1;
            m_fieldText = ZBSubString(m_fieldStart, int32_t(end - m_fieldStart));
            m_pos = end;
            return r;
        }
        if (IsOneOf(*p, kTimeCodes)) {
            m_code = *p++;
            // The latest hour code is remembered for a "%p" further on, whose designators are
            // matched according to it. A "%p" in front of the hour code still sees the 0 set by
            // Restart.
            if (m_code == 'H')
                m_twentyFour = 1;
            else if (m_code == 'I')
                m_twentyFour = 0;
            m_fieldText = ZBSubString(m_fieldStart, int32_t(p - m_fieldStart));
            m_pos = p;
            return r;
        }
        // p stands on the unknown character, so the percent sign and the modifiers drop out of the
        // field: "%q" yields the literal "q". The status lets a strict IsValid refuse such a
        // format.
        m_isLiteral = 1;
        m_pos = p;
        ScanLiteralText(&m_pos, end, &m_fieldText, &m_unescaped);
        return kFmtUnknownCode;
    }
    if (m_pos < end) {
        m_isLiteral = 1;
        MgErr const err = ScanLiteralText(&m_pos, end, &m_fieldText, &m_unescaped);
        return err ? err : r;
    }
    // An empty literal at the end keeps FieldText usable while HasField turns false.
    if (m_pos == end) {
        m_isLiteral = 1;
        m_fieldText = ZBSubString(end, 0);
        return r;
    }
    return kFmtBeyondEnd;
}

// This walks the parser itself, so a caller has to Restart before reading fields. Without
// acceptWarnings, any status other than 0 fails.
bool TimeFormatParser::IsValid(int32_t acceptWarnings) {
    int32_t r = Restart();
    while ((acceptWarnings ? r >= 0 : r == 0) && HasField())
        r = Next();
    return acceptWarnings ? r >= 0 : r == 0;
}

bool TimeFormatParser::IsTextValid(ZBSubString const& text) {
    unsigned char const* p = TextBegin(text);
    unsigned char const* const end = p + text.Length();
    // Through a const reference only the const IterText can be called, which is the one defined in
    // this class.
    TimeFormatParser const& self = *this;
    int32_t scan = 0;
    int32_t r = Restart();
    while (r >= 0 && HasField()) {
        unsigned char code;
        double value;
        scan = self.IterText(&p, end, &code, &value);
        r = Next();
    }
    // The sign bit survives the OR, so one negative status is enough for false: -143 | 0 is -143.
    return (scan | r) >= 0;
}

// Finds the code field whose text holds index, both ends included, so on a shared border the
// earlier field wins. Literals count in the field number: for "%H:%M" on "12:34", index 3 gives
// start 3, end 5 and field 2. When no field holds index, start and end stay unwritten, the field
// number is the count of fields walked, and the result can still be true.
bool TimeFormatParser::GetFieldStartEnd(ZBSubString const& text, int32_t index, int32_t* start, int32_t* end,
                                        int32_t* fieldNumber) {
    unsigned char const* const begin = TextBegin(text);
    unsigned char const* p = begin;
    unsigned char const* const textEnd = begin + text.Length();
    TimeFormatParser const& self = *this;
    int32_t field = 0;
    int32_t r = Restart();
    for (; r >= 0 && HasField(); ++field, r = Next()) {
        int32_t const before = int32_t(p - begin);
        unsigned char code;
        double value;
        int32_t const scan = self.IterText(&p, textEnd, &code, &value);
        int32_t const after = int32_t(p - begin);
        if (IsCode() && scan >= 0 && after > before && before <= index && index <= after) {
            // Steps over the decimal sign, so that the range begins at the fraction's digits.
            if (start)
                *start = before + (m_code == 'u' ? 1 : 0);
            if (end)
                *end = after;
            break;
        }
    }
    if (fieldNumber)
        *fieldNumber = field;
    return r >= 0;
}

// White space is skipped on both sides before each comparison, so the literal " - " matches the
// "-" of "-5" and leaves "5". Other characters must agree in case too. *pText moves to where the
// comparison stopped, even on a mismatch.
int32_t TimeFormatParser::IterLiteral(unsigned char const** pText, unsigned char const* end) const {
    unsigned char const* p = *pText;
    unsigned char const* f = TextBegin(m_fieldText);
    unsigned char const* const fieldEnd = f + m_fieldText.Length();
    while (f < fieldEnd && p < end) {
        while (p < end && IsWhite(*p))
            ++p;
        while (f < fieldEnd && IsWhite(*f))
            ++f;
        if (f == fieldEnd || p == end || *f != *p)
            break;
        ++f;
        ++p;
    }
    *pText = p;
    return f == fieldEnd ? kFmtNoErr : kFmtLiteralMismatch;
}

int32_t TimeFormatParser::IterText(unsigned char const** pText, unsigned char const* end, unsigned char* codeOut,
                                   double* valueOut) const {
    if (!pText || !*pText || !end || !codeOut || !valueOut) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return kFmtBadArgs;
    }
    if (m_isLiteral) {
        *codeOut = 0;
        *valueOut = 0;
        return IterLiteral(pText, end);
    }
    *codeOut = static_cast<unsigned char>(m_code);
    // ScanCode can move *pText past white space and still fail, so the placeholder has to be
    // compared from the saved start.
    unsigned char const* const start = *pText;
    int32_t const r = ScanCode(pText, end, valueOut);
    if (r >= 0)
        return r;
    TextBuf placeholder;
    FieldPlaceholderText(*this, &placeholder, 0);
    int32_t const n = placeholder.Length();
    // Text such as "DD" for "%d" is taken as a field left unfilled. The status tells the caller
    // so, and *valueOut then holds no reading. "%u" without a digit count has an empty
    // placeholder, so this matches there without taking any text.
    if (n <= end - start && EqualNoCase(start, TextBegin(placeholder), n)) {
        *pText = start + n;
        return kFmtPlaceholder;
    }
    return r;
}

int32_t TimeFormatParser::ScanCode(unsigned char const** pText, unsigned char const* end, double* valueOut) const {
    CodeInfo const* const info = InfoOf(m_code);
    if (info && info->maxDigits > 0) {
        // The digit limit lets fields stand without a separator: "%H%M" on "1230" reads 12 and
        // then 30.
        if (!ReadDigits(pText, end, info->maxDigits, valueOut))
            return info->noMatch;
        if (info->clamped)
            PinDouble(valueOut, info->low, info->high);
        return kFmtNoErr;
    }
    LocaleTimeInfo const* const locale = GetLocaleTimeInfo();
    int32_t index = -1;
    switch (m_code) {
        case 'u':
            if (!ReadDecimal(pText, end, valueOut))
                return info->noMatch;
            // A number above 1 is pinned here, where the relative reader refuses it.
            PinDouble(valueOut, 0, 1);
            return kFmtNoErr;
        case 'a': index = locale->MatchShortDayName(pText, end); break;
        case 'A': index = locale->MatchDayName(pText, end); break;
        case 'b': index = locale->MatchShortMonthName(pText, end); break;
        case 'B': index = locale->MatchMonthName(pText, end); break;
        case 'p': index = locale->MatchDesignator(pText, end, m_twentyFour); break;
        case 'Z':
            *valueOut = 0;
            return ScanZoneName(pText, end);
        case 'z': return ScanZoneOffset(pText, end, valueOut);
        case 'c':
        case 'X':
        case 'x': return ScanLocaleFormat(pText, end, valueOut);
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
                << "Don't know symbol to parse in TimeFormatParser::TextIter";
            return kFmtNoConversion;
    }
    *valueOut = index;
    return index >= 0 ? kFmtNoErr : info->noMatch;
}

// A zone name has no fixed form, so what follows in the format decides where it ends. m_pos
// already stands behind the "%Z". With nothing left, the name takes the rest of the text; before
// another code it takes letters only, so "CET12" under "%Z%H" leaves "12"; before a literal it
// runs up to the first place where that literal occurs.
int32_t TimeFormatParser::ScanZoneName(unsigned char const** pText, unsigned char const* end) const {
    char const* const formatEnd = End();
    if (m_pos >= formatEnd) {
        *pText = end;
        return kFmtNoErr;
    }
    if (formatEnd - m_pos >= 2 && *m_pos == '%') {
        while (*pText < end && IsAlpha(**pText))
            ++*pText;
        return kFmtNoErr;
    }
    // The literal that follows, searched for with case.
    char const* q = m_pos;
    ZBSubString literal("", 0);
    // A local handle and a copy of m_pos keep this look-ahead apart from the walk, as Next has yet
    // to read the same literal.
    LStrHandle unescaped = nullptr;
    ScanLiteralText(&q, formatEnd, &literal, &unescaped);
    int32_t const n = literal.Length();
    int32_t r = InfoOf('Z')->noMatch;
    // An empty literal is never found and gives the no-match status. On a match *pText stops in
    // front of the literal, which the next field then reads.
    for (unsigned char const* p = *pText; n > 0 && end - p >= n; ++p) {
        if (std::memcmp(p, literal.Text(), size_t(n)) == 0) {
            *pText = p;
            r = kFmtNoErr;
            break;
        }
    }
    // Only disposed after the search, since literal may point into it.
    DSDisposeHandle(reinterpret_cast<UHandle>(unescaped));
    return r;
}

int32_t TimeFormatParser::ScanZoneOffset(unsigned char const** pText, unsigned char const* end,
                                         double* valueOut) const {
    TextBuf format;
    // The same clock format serves the placeholder of "%z", so a placeholder shown for an offset
    // can be read back.
    if (LocaleClockFormat(&format) != mgNoErr)
        return InfoOf('z')->noMatch;
    ZBSubString const input(*pText, int32_t(end - *pText));
    int32_t used = 0;
    double seconds = 0;
    int32_t const r = TextToRelTime(&format, &input, &used, &seconds);
    *pText += used > 0 && used <= input.Length() ? used : 0;
    *valueOut = seconds;
    return r == 0 ? kFmtNoErr : InfoOf('z')->noMatch;
}

int32_t TimeFormatParser::ScanLocaleFormat(unsigned char const** pText, unsigned char const* end,
                                           double* valueOut) const {
    TextBuf format;
    // The format obtained here has no "%c", "%X" or "%x" left in it, so reading the text under it
    // does not lead back into this method.
    if (GetOSTimeFormat(&format) < 0) {
        // The platform's date-text reader recognises nothing on this target.
        return InfoOf(m_code)->noMatch;
    }
    ZBSubString const input(*pText, int32_t(end - *pText));
    int32_t used = 0;
    ATime128 time;
    if (TextToAbsTime(&format, &input, &used, &time, 0) != 0)
        return kLocaleFormatNoMatch;
    *pText += used > 0 && used <= input.Length() ? used : 0;
    *valueOut = double(time);
    return kFmtNoErr;
}

// Gives the locale's format for the current code with this field's own digits and "#" flag worked
// into it. When the locale has no usable format, or building fails, out is emptied; for another
// code it is left alone.
int32_t TimeFormatParser::GetOSTimeFormat(ZBSubString* out) const {
    int32_t id;
    switch (m_code) {
        case 'c': id = kLocaleDateTimeFormat; break;
        case 'X': id = kLocaleTimeFormat; break;
        // The digits of "%x" choose the date form here rather than a width: "%1x" and "%2x" ask
        // for the two longer ones.
        case 'x': id = m_digits == 2 ? kLocaleLongDate : m_digits == 1 ? kLocaleShortLongDate : kLocaleDateFormat; break;
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "GetOSTimeFormat bad Arg";
            return kFmtNoLocaleFormat;
    }
    if (!out)
        return kFmtNoLocaleFormat;
    TextBuf localeFormat;
    if (GetLocaleTimeInfo()->GetLocaleFormat(id, &localeFormat) != 0) {
        out->Resize(0);
        return kFmtNoLocaleFormat;
    }
    TimeFormatParser fields(localeFormat);
    if (!fields.IsValid(1)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Invalid tfp";
        out->Resize(0);
        return kFmtNoLocaleFormat;
    }
    MgErr err = out->Resize(0);
    for (int32_t r = fields.Restart(); !err && r >= 0 && fields.HasField(); r = fields.Next()) {
        char const code = fields.Code();
        if (fields.IsLiteral()) {
            err = AppendFormatLiteral(out, fields.FieldText());
        } else if (IsOneOf(code, "cXx")) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Infinite Loop seems likely.";
            err = mgArgErr;
        } else if (code == 'S') {
            // Digits on the outer code become a fraction behind the seconds: "%.3X" over
            // "%H:%M:%S" gives "%H:%M:%S%3u".
            err = out->Append("%S");
            if (!err && m_digits > 0) {
                err = out->Append("%");
                if (!err)
                    err = out->AppendDecimal(m_digits);
                if (!err)
                    err = out->Append("u");
            }
        } else if (IsOneOf(code, "HIdjm") && m_hashFlag && fields.NoHashFlag()) {
            char const hashed[] = {'%', '#', code};
            err = out->Append(hashed, 3);
        } else {
            err = out->Append(fields.FieldText());
        }
    }
    if (!err)
        return kFmtNoErr;
    out->Resize(0);
    return kFmtNoLocaleFormat;
}

// ---------------------------------------------------------------------------

int32_t RelTimeFormatParser::Restart() {
    // The sign belongs to one pass over a text, so each new walk has to begin without it.
    m_negative = 0;
    return TimeFormatParser::Restart();
}

int32_t RelTimeFormatParser::Next() {
    int32_t const r = TimeFormatParser::Next();
    if (r >= 0 && IsCode() && !IsOneOf(m_code, kRelativeCodes))
        return kFmtNotRelative;
    return r;
}

int32_t RelTimeFormatParser::IterText(unsigned char const** pText, unsigned char const* end, unsigned char* codeOut,
                                      double* valueOut) {
    if (!pText || !*pText || !end || !codeOut || !valueOut) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return kFmtBadArgs;
    }
    if (m_isLiteral) {
        *codeOut = 0;
        *valueOut = 0;
        return IterLiteral(pText, end);
    }
    *codeOut = static_cast<unsigned char>(m_code);
    while (*pText < end && IsWhite(**pText))
        ++*pText;
    // One minus sign holds for the fields after it as well: "-1:30" under "%M:%S" gives -1 and
    // -30. In "-0:30" the sign would be lost with the zero if it were not remembered.
    if (*pText < end && **pText == '-') {
        ++*pText;
        m_negative = 1;
    }
    *valueOut = 0;
    int32_t r;
    switch (m_code) {
        case 'H':
        case 'M':
        case 'S':
        case 'D':
        case 'W':
            // Neither width nor range is limited, so "90" under "%M" is 90. "D" has no row in
            // kCodes, hence its status is written out here.
            r = ReadDigits(pText, end, -1, valueOut) ? kFmtNoErr : m_code == 'D' ? -134 : InfoOf(m_code)->noMatch;
            break;
        case 'u':
            r = ReadDecimal(pText, end, valueOut) && *valueOut >= 0 && *valueOut < 1 ? kFmtNoErr
                                                                                  : kFmtFractionMissing;
            break;
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
                << "Don't know symbol to parse in RelTimeFormatParser::TextIter";
            return kFmtNoConversion;
    }
    if (r == kFmtNoErr && m_negative)
        *valueOut = -*valueOut;
    return r;
}

// A relative format needs at least one unit and at most one fraction: "%S%3u" passes, "%3u" alone
// does not.
bool RelTimeFormatParser::IsValid() {
    bool unit = false;
    int32_t fractions = 0;
    int32_t r = Restart();
    for (; r >= 0 && HasField(); r = Next()) {
        if (IsLiteral())
            continue;
        if (IsOneOf(m_code, "DHMSW"))
            unit = true;
        else if (m_code == 'u')
            ++fractions;
        else
            return false;
    }
    return r >= 0 && unit && fractions <= 1;
}

// ---------------------------------------------------------------------------

MgErr AppendFormatLiteral(ZBSubString* out, ZBSubString const& text) {
    // Doubles each percent sign by ending one piece with it and starting the next piece at it: "5%
    // a" is appended as "5%" and "% a", which gives "5%% a".
    unsigned char const* const t = TextBegin(text);
    int32_t from = 0;
    MgErr err = mgNoErr;
    for (int32_t i = 0; i < text.Length() && !err; ++i) {
        if (t[i] != '%')
            continue;
        err = out->Append(t + from, i + 1 - from);
        from = i;
    }
    return err ? err : out->Append(t + from, text.Length() - from);
}

MgErr FieldPlaceholderText(TimeFormatParser const& parser, ZBSubString* out, int32_t append) {
    if (!out) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad arg";
        return mgArgErr;
    }
    if (!append)
        out->Resize(0);
    if (parser.IsLiteral())
        return mgNoErr;
    char const code = parser.Code();
    switch (code) {
        case 'p': {
            TextBuf pm;
            GetLocaleTimeInfo()->GetDesignator(&pm, 1, 0);
            return out->Append(pm);
        }
        // Three digits give ".000", with the decimal sign in front.
        case 'u': return FractionDigitsText(out, parser.Digits(), 1, 15, 0.0);
        case 'z': {
            TextBuf format;
            MgErr const err = LocaleClockFormat(&format);
            return err ? err : RelTimeToText(0, &format, 0, out, 1);
        }
        case 'c':
        case 'X':
        case 'x': {
            TextBuf format;
            // Without a locale format there are no fields to show, so a fixed text stands in.
            if (parser.GetOSTimeFormat(&format) < 0)
                return out->Append(code == 'c' ? "Local Time & Date" : code == 'x' ? "Local Date" : "Local Time");
            TimeFormatParser fields(format);
            MgErr err = mgNoErr;
            // The call goes one level deep, as GetOSTimeFormat leaves no locale code in format.
            // Passing 1 for append keeps the pieces already written: "%m/%d/%Y" grows into
            // "MM/DD/YYYY".
            for (int32_t r = fields.Restart(); !err && r >= 0 && fields.HasField(); r = fields.Next())
                err = fields.IsLiteral() ? out->Append(fields.FieldText()) : FieldPlaceholderText(fields, out, 1);
            return err;
        }
        default: {
            CodeInfo const* const info = InfoOf(code);
            return info ? out->Append(info->placeholder) : mgNoErr;
        }
    }
}

// Leading white space is taken even when no digit follows and the result is false. A negative
// maxDigits means no limit.
bool ReadDigits(unsigned char const** pText, unsigned char const* end, int32_t maxDigits, double* valueOut) {
    unsigned char const* p = *pText;
    while (p < end && IsWhite(*p))
        ++p;
    *pText = p;
    unsigned char const* const limit = maxDigits >= 0 && end - p > maxDigits ? p + maxDigits : end;
    if (p == limit || !IsDigit(*p))
        return false;
    // Summing in a double keeps a long run of digits from overflowing an integer.
    double v = 0;
    for (; p < limit && IsDigit(*p); ++p)
        v = v * 10 + (*p - '0');
    *pText = p;
    if (valueOut)
        *valueOut = v;
    return true;
}

bool ReadDecimal(unsigned char const** pText, unsigned char const* end, double* valueOut) {
    // Significant fraction digits beyond this many change nothing a double
    // holds; they are read but not added.
    constexpr int32_t kSignificantDigits = 17;
    unsigned char const* const start = *pText;
    double whole = 0;
    ReadDigits(pText, end, -1, &whole);
    double fraction = 0;
    if (*pText < end && **pText == gDecimalPt) {
        ++*pText;
        uint64_t digits = 0;
        int32_t places = 0;
        int32_t significant = 0;
        for (; *pText < end && IsDigit(**pText); ++*pText) {
            int32_t const d = **pText - '0';
            // Leading zeros raise places without counting as significant: ".00123" gives digits
            // 123 and places 5. Stopping at 17 significant digits also keeps the sum within 64
            // bits.
            if (significant == kSignificantDigits)
                continue;
            digits = digits * 10 + uint64_t(d);
            ++places;
            if (digits != 0)
                ++significant;
        }
        fraction = places > 0 ? double(digits) / std::pow(10.0, places) : 0;
    }
    if (*pText == start)
        return false;
    if (valueOut)
        *valueOut = whole + fraction;
    return true;
}

// The result is true whether or not the value was changed. A NaN passes both comparisons and
// stays.
bool PinDouble(double* value, double low, double high) {
    if (*value < low)
        *value = low;
    else if (*value > high)
        *value = high;
    return true;
}

// Writes the decimal sign and the digits without the leading zero. minDigits asks for more places
// than are shown, so that the text is cut and not rounded: 0.9996 with 3 digits and minDigits 15
// gives ".999".
MgErr FractionDigitsText(ZBSubString* out, int32_t digits, int32_t append, int32_t minDigits, double fraction) {
    // Room for "0." and 63 digits, and for the fixed text of any double
    // below 1, so that the writer never falls back to exponential form.
    constexpr int32_t kTextSize = 512;
    if (!out)
        return mgArgErr;
    if (!append)
        out->Resize(0);
    if (digits < 1)
        return mgNoErr;
    // Put as a negation so that a NaN lands here too and becomes 0. 1.25 keeps its 0.25, and a
    // negative fraction becomes 0.
    if (!(fraction >= 0 && fraction < 1)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad fractions";
        fraction = fraction >= 1 ? fraction - std::floor(fraction) : 0;
    }
    int32_t const d = digits < 63 ? digits : 63;
    int32_t const places = minDigits > d ? (minDigits < 63 ? minDigits : 63) : d;
    char text[kTextSize];
    NumToText(&fraction, kNumDouble, -places, text, kTextSize);
    if (text[0] == '0')
        return out->Append(text + 1, d + 1);
    // The number was rounded up to 1, which a fraction cannot show, so nines are written after the
    // decimal sign: 0.9996 at 3 places gives ".999" and does not fall back to ".000".
    MgErr err = out->Append(text + 1, 1);
    for (int32_t i = 0; i < d && !err; ++i)
        err = out->Append("9");
    return err;
}
