// Format specifiers and the iterator over a format string.

#include "manager/format/FormatParser.h"

#include <cstring>

#include "manager/format/NumText.h"
#include "manager/format/TextNum.h"
#include "manager/format/TimeFormatParser.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/formatparser";

char const* Chars(ZBSubString const& s) { return reinterpret_cast<char const*>(s.Text()); }

ZBSubString View(char const* p, char const* end) { return ZBSubString(p, int32_t(end - p)); }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

int32_t ReadDecimal(char const** p, char const* end) { return DecStrToNum(p, int32_t(end - *p), 3); }

// The field a flag character sets; null for a character that is no flag.
int32_t* FlagField(FormatSpec& spec, int32_t& zeroPad, char c) {
    switch (c) {
        case '-': return &spec.leftJustify;
        case '^': return &spec.engineering;
        case '#': return &spec.hashFlag;
        case '+': return &spec.showPlus;
        case '0': return &zeroPad;
        default: return nullptr;
    }
}

}  // namespace

int32_t ParseFormatSpec(char const** pos, char const* end, FormatSpec* spec) {
    if (!pos || !spec || !end || !*pos) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arguments";
        return kFmtBadArgs;
    }
    spec->conversion = 0;
    spec->padChar = ' ';
    spec->precision = -1;
    spec->width = 0;
    spec->leftJustify = spec->hashFlag = spec->engineering = spec->showPlus = 0;
    spec->sigDigits = 0;
    spec->customLength = spec->customOffset = 0;
    char const* const start = *pos;
    if (start >= end || *start != '%') {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Must start with %";
        return kFmtNoPercent;
    }
    char const* p = start + 1;
    if (p < end && *p == ';') {
        spec->conversion = '.';
        spec->decimalSep = 0;
        *pos = p + 1;
        return kFmtNoErr;
    }
    if (end - p >= 2 && (*p == '.' || *p == ',') && p[1] == ';') {
        spec->conversion = '.';
        spec->decimalSep = *p;
        *pos = p + 2;
        return kFmtNoErr;
    }
    int32_t zeroPad = 0;
    for (; p < end; ++p) {
        int32_t* const flag = FlagField(*spec, zeroPad, *p);
        if (!flag)
            break;
        if (*flag)
            return kFmtRepeatedFlag;
        *flag = 1;
    }
    if (zeroPad)
        spec->padChar = '0';
    if (p < end && *p >= '1' && *p <= '9')
        spec->width = ReadDecimal(&p, end);
    if (end - p >= 2 && (*p == '.' || *p == '_')) {
        spec->sigDigits = *p == '_';
        ++p;
        if (IsDigitChar(*p))
            spec->precision = ReadDecimal(&p, end);
    }
    if (p < end && *p == '<') {
        char const* q = ++p;
        while (q < end && *q != '>')
            q += (*q == '%' && end - q >= 2 && q[1] == '>') ? 2 : 1;
        spec->customOffset = int32_t(p - start);
        spec->customLength = int32_t(q - p);
        p = q < end ? q + 1 : q;
    }
    if (p >= end || !IsAlpha(static_cast<unsigned char>(*p)))
        return kFmtNoConversion;
    spec->conversion = *p;
    *pos = p + 1;
    return kFmtNoErr;
}

int32_t ParseFormatSpecAt(ZBSubString const* text, int32_t* offset, FormatSpec* spec) {
    if (!text)
        return bogusError;
    int32_t const at = offset ? *offset : 0;
    if (at < 0 || at > text->Length())
        return bogusError;
    char const* const begin = Chars(*text);
    char const* p = begin + at;
    int32_t const r = ParseFormatSpec(&p, begin + text->Length(), spec);
    if (offset)
        *offset = int32_t(p - begin);
    return r >= 0 ? mgNoErr : bogusError;
}

MgErr FormatSpecToText(FormatSpec const& spec, ZBSubString* out, int32_t append) {
    if (spec.conversion == 0)
        return bogusError;
    char text[50];
    int32_t n = 0;
    text[n++] = '%';
    if (spec.leftJustify)
        text[n++] = '-';
    if (spec.showPlus)
        text[n++] = '+';
    if (spec.engineering)
        text[n++] = '^';
    if (spec.hashFlag)
        text[n++] = '#';
    if (spec.padChar == '0')
        text[n++] = '0';
    if (spec.width > 0)
        n += NumToDecStr(spec.width, text + n, int32_t(sizeof text) - n);
    if (spec.precision != -1) {
        text[n++] = spec.sigDigits ? '_' : '.';
        n += NumToDecStr(spec.precision, text + n, int32_t(sizeof text) - n);
    } else if (spec.sigDigits) {
        text[n++] = '_';
    }
    text[n++] = spec.conversion;
    if (!out)
        return mgNoErr;
    return append ? out->Append(text, n) : out->Assign(text, n);
}

int32_t DefaultPrecision(char conversion) {
    switch (conversion) {
        case 'T':
        case 't': return 3;
        case 'b':
        case 'd':
        case 'h':
        case 'o':
        case 'u':
        case 'x': return 0;
        case 'e':
        case 'f':
        case 'g':
        case 'p': return 6;
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "What is default precision?";
            return 0;
    }
}

MgErr ScanLiteralText(char const** pos, char const* end, ZBSubString* field, LStrHandle* unescaped) {
    if (!pos || !*pos || !end || !field || !unescaped) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Bad Args";
        return mgArgErr;
    }
    char const* const start = *pos;
    char const* q = start;
    int32_t escapes = 0;
    while (q < end) {
        if (*q == '%' && end - q >= 2) {
            if (q[1] != '%')
                break;
            ++escapes;
            q += 2;
        } else {
            ++q;
        }
    }
    *pos = q;
    *field = View(start, q);
    if (escapes == 0)
        return mgNoErr;
    ZBSubString buffer(unescaped);
    MgErr const err = buffer.Resize(int32_t(q - start) - escapes);
    if (err)
        return err;
    char* d = reinterpret_cast<char*>(buffer.Text());
    for (char const* s = start; s < q; ++s) {
        *d++ = *s;
        if (*s == '%')
            ++s;
    }
    *field = ZBSubString(buffer.Text(), buffer.Length());
    return mgNoErr;
}

MgErr DefaultAbsTimeSpec(ZBSubString* out, int32_t digits) {
    if (!out)
        return mgArgErr;
    MgErr err = out->Assign("%<%.");
    if (!err)
        err = out->AppendDecimal(digits == -1 ? 3 : digits);
    if (!err)
        err = out->Append("X\n%x>T");
    return err;
}

MgErr DefaultAbsTimeSpec(LStrHandle out, int32_t digits) {
    if (!out)
        return mgArgErr;
    LStrHandle var = out;
    ZBSubString s(&var);
    return DefaultAbsTimeSpec(&s, digits);
}

// ---------------------------------------------------------------------------

FormatSpecParser::FormatSpecParser(ZBSubString const& format) {
    LStrFromPtr(&m_text, format.Length(), format.Text());
    int32_t r = Restart();
    bool anySpecifier = false;
    while (r >= 0 && HasField()) {
        ++m_fieldCount;
        if (!IsFieldValid())
            m_valid = 0;
        anySpecifier |= IsSpecifier();
        r = Next();
    }
    if (!anySpecifier || r < 0)
        m_valid = 0;
    Restart();
}

FormatSpecParser::~FormatSpecParser() {
    DSDisposeHandle(reinterpret_cast<UHandle>(m_text));
    DSDisposeHandle(reinterpret_cast<UHandle>(m_unescaped));
}

char const* FormatSpecParser::Begin() const { return m_text ? reinterpret_cast<char const*>((*m_text)->str) : ""; }

char const* FormatSpecParser::End() const { return Begin() + LHStrLen(m_text); }

int32_t FormatSpecParser::Restart() {
    m_pos = Begin();
    m_fieldStart = nullptr;
    return Next();
}

int32_t FormatSpecParser::Next() {
    char const* const end = End();
    char const* const oldStart = m_fieldStart;
    m_fieldStart = m_pos;
    if (end - m_pos >= 2 && m_pos[0] == '%' && m_pos[1] != '%') {
        m_isLiteral = 0;
        m_spec.conversion = 0;
        m_customText = ZBSubString("", 0);
        int32_t r = ParseFormatSpec(&m_pos, end, &m_spec);
        if (r == kFmtNoErr && m_spec.customLength > 0) {
            if (m_spec.conversion != 't' && m_spec.conversion != 'T')
                r = kFmtCustomNotAllowed;
            m_customText = ZBSubString(m_fieldStart + m_spec.customOffset, m_spec.customLength);
        }
        m_fieldText = View(m_fieldStart, m_pos);
        return r;
    }
    if (m_pos < end) {
        m_isLiteral = 1;
        return ScanLiteralText(&m_pos, end, &m_fieldText, &m_unescaped);
    }
    if (m_pos == end) {
        m_isLiteral = 1;
        m_fieldText = ZBSubString(end, 0);
        return (!oldStart || oldStart < end) ? kFmtNoErr : kFmtPastLastField;
    }
    return kFmtBeyondEnd;
}

bool FormatSpecParser::HasField() const { return m_fieldStart && m_fieldStart < End(); }

char FormatSpecParser::GetDecimalSeparator() const {
    return m_spec.decimalSep ? m_spec.decimalSep : char(gDecimalPt);
}

bool FormatSpecParser::IsFieldValid() const {
    if (m_isLiteral)
        return true;
    char const c = m_spec.conversion;
    if (c == 'T' && HasCustomText())
        return TimeFormatParser(m_customText).IsValid(1) != 0;
    if (c == 't' && HasCustomText())
        return RelTimeFormatParser(m_customText).IsValid();
    return c != 0 && std::strchr(".Tbdefgopstux", c) != nullptr;
}

int32_t FormatSpecParser::GetPrecision() const {
    if (!HasCustomText())
        return m_spec.precision != -1 ? m_spec.precision : DefaultPrecision(m_spec.conversion);
    if (m_spec.conversion != 'T' && m_spec.conversion != 't') {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "Need to handle custom format's precision";
        return 0;
    }
    char const* const c = Chars(m_customText);
    int32_t const n = m_customText.Length();
    for (int32_t i = 0; i < n;) {
        if (c[i] != '%' || i + 1 >= n) {
            ++i;
            continue;
        }
        if (c[i + 1] == '%') {
            i += 2;
            continue;
        }
        FormatSpec code;
        if (ParseFormatSpecAt(&m_customText, &i, &code) != mgNoErr)
            return 0;
        if (code.conversion == 'u')
            return code.width;
        if ((code.conversion == 'X' || code.conversion == 'c' || code.conversion == 'S') && code.precision != -1)
            return code.precision;
    }
    return 0;
}
