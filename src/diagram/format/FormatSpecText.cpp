#include "diagram/format/FormatSpecText.h"

#include <algorithm>
#include <cctype>

namespace {

// The punctuation of the C locale, whatever the process's locale is.
bool IsPunctuation(unsigned char c) { return c > ' ' && c < 0x7F && !std::isalnum(c); }

int32_t HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits at format[*i], kept at most kMaxFieldDigits.
int32_t ReadDigits(unsigned char const* format, int32_t length, int32_t* i) {
    int32_t v = 0;
    while (*i < length && std::isdigit(format[*i])) {
        v = std::min(v * 10 + (format[*i] - '0'), kMaxFieldDigits);
        ++*i;
    }
    return v;
}

// The text up to the closing byte (with "%" close standing for it when
// percentEscape); false without one.
bool ReadBracketed(unsigned char const* format, int32_t length, int32_t* i, char close, bool percentEscape,
                   std::string* out) {
    while (*i < length) {
        unsigned char c = format[*i];
        if (percentEscape && c == '%' && *i + 1 < length && format[*i + 1] == close) {
            out->push_back('%');
            out->push_back(close);
            *i += 2;
            continue;
        }
        ++*i;
        if (c == static_cast<unsigned char>(close))
            return true;
        out->push_back(static_cast<char>(c));
    }
    return false;
}

// The body of "[...]": "^" first, then "]" first is a member, "\" escapes.
bool ReadSet(unsigned char const* format, int32_t length, int32_t* i, std::string* out) {
    if (*i < length && format[*i] == '^')
        out->push_back(static_cast<char>(format[(*i)++]));
    if (*i < length && format[*i] == ']')
        out->push_back(static_cast<char>(format[(*i)++]));
    while (*i < length) {
        unsigned char c = format[(*i)++];
        if (c == ']')
            return true;
        out->push_back(static_cast<char>(c));
        if (c == '\\' && *i < length)
            out->push_back(static_cast<char>(format[(*i)++]));
    }
    return false;
}

}  // namespace

unsigned char DecodeFormatEscape(unsigned char const* format, int32_t length, int32_t i, int32_t* next) {
    if (i >= length) {
        *next = i;
        return '\\';
    }
    unsigned char const c = format[i];
    *next = i + 1;
    switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 's': return 32;
    case 't': return 9;
    default: break;
    }
    int32_t const h = HexDigit(c);
    if (h < 0)
        return c;
    int32_t const l = i + 1 < length ? HexDigit(format[i + 1]) : -1;
    if (l < 0)
        return static_cast<unsigned char>(h);
    *next = i + 2;
    return static_cast<unsigned char>(h * 16 + l);
}

int32_t ReadDecimalSeparatorSpec(unsigned char const* format, int32_t length, int32_t i, int32_t* sep, int32_t* next) {
    if (i < length && format[i] == ';') {
        *sep = 0;
        *next = i + 1;
        return 1;
    }
    int32_t j = i;
    unsigned char c = 0;
    if (j < length && format[j] == '\\')
        c = DecodeFormatEscape(format, length, j + 1, &j);
    else if (j < length)
        c = format[j++];
    if (!IsPunctuation(c) || c == ';' || j >= length || format[j] != ';')
        return 0;
    *sep = c;
    *next = j + 1;
    return 1;
}

bool ReadFormatSpecifier(unsigned char const* format, int32_t length, int32_t i, bool listMode, FormatSpecifier* spec,
                         int32_t* next) {
    // Field by field: a fresh specifier would zero and move its texts.
    spec->left = spec->plus = spec->eng = spec->trim = spec->sigFigs = false;
    spec->pad = ' ';
    spec->position = 0;
    spec->width = 0;
    spec->precision = -1;
    spec->hasUnit = spec->hasTime = spec->isSet = false;
    spec->unit.clear();
    spec->timeFormat.clear();
    spec->set.clear();
    spec->letter = 0;
    if (listMode) {
        int32_t j = i;
        int32_t const n = ReadDigits(format, length, &j);
        if (j > i && j < length && format[j] == '$' && n > 0) {
            spec->position = n;
            i = j + 1;
        }
    }
    for (; i < length; ++i) {
        unsigned char const c = format[i];
        if (c == '-')
            spec->left = true;
        else if (c == '+')
            spec->plus = true;
        else if (c == '^')
            spec->eng = true;
        else if (c == '0')
            spec->pad = '0';
        else if (c == '#')
            spec->trim = true;
        else
            break;
    }
    spec->width = ReadDigits(format, length, &i);
    if (i < length && (format[i] == '.' || format[i] == '_')) {
        spec->sigFigs = format[i] == '_';
        ++i;
        int32_t const start = i;
        int32_t const p = ReadDigits(format, length, &i);
        spec->precision = (i > start || !spec->sigFigs) ? p : -1;
    }
    if (i < length && format[i] == '{') {
        ++i;
        spec->hasUnit = true;
        if (!ReadBracketed(format, length, &i, '}', false, &spec->unit))
            return false;
    }
    if (i < length && format[i] == '<') {
        ++i;
        spec->hasTime = true;
        if (!ReadBracketed(format, length, &i, '>', true, &spec->timeFormat))
            return false;
    }
    if (i < length && (format[i] == 'l' || format[i] == 'L' || format[i] == 'h'))
        ++i;
    if (i >= length)
        return false;
    if (format[i] == '[') {
        ++i;
        spec->isSet = true;
        spec->letter = 's';
        if (!ReadSet(format, length, &i, &spec->set))
            return false;
        *next = i;
        return true;
    }
    spec->letter = static_cast<char>(format[i]);
    *next = i + 1;
    return true;
}
