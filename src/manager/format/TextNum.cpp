// Numbers read from text.

#include "manager/format/TextNum.h"

#include <cstring>

#include "manager/format/NumText.h"
#include "manager/format/TextNumScan.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/numeric/FloatingPointSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZbString.h"

using namespace zb::textnum;

namespace {

// Scratch for a rewritten SI text.
constexpr int32_t kSIScratch = 1024;
// A number's text is copied on the stack up to this length, into a heap block
// beyond it, and never beyond kMaxNumberText bytes.
constexpr int32_t kStackNumberText = 63;
constexpr int32_t kMaxNumberText = 1000;

bool IsNumericType(int32_t type) { return type >= kNumInt8 && type <= kNumComplexExtended; }

int32_t ReadIntAt(char const** position, int32_t length, int32_t typeCode, int32_t base, bool signedReader) {
    if (!position || !*position)
        return 0;
    PtrSource s(*position, length);
    bool read = false;
    int64_t const v = ReadInteger(s, typeCode, base, signedReader, false, read);
    if (read)
        *position = s.p;
    return int32_t(v);
}

char const* SkipSpaceChars(char const* p, char const* end) {
    while (p < end && *p == ' ')
        ++p;
    return p;
}

// The polar separator "arg", in any letter case.
bool IsArgAt(char const* p, char const* end) {
    return end - p >= 3 && ToLower(p[0]) == 'a' && ToLower(p[1]) == 'r' && ToLower(p[2]) == 'g';
}

// The C library's reading of a number's text, with the separator as "." and
// the spaces before the first digit left out.
double ConvertNumberText(char const* text, int32_t n, int32_t separator) {
    n = n < kMaxNumberText ? n : kMaxNumberText;
    char stackCopy[kStackNumberText + 1];
    char* copy = stackCopy;
    if (n > kStackNumberText) {
        copy = reinterpret_cast<char*>(DSNewPClr(uint32_t(n) + 1));
        if (!copy)
            return 0.0;
    }
    int32_t k = 0;
    bool leading = true;
    for (int32_t i = 0; i < n; ++i) {
        char c = text[i];
        if (leading && c == ' ')
            continue;
        if (c != '+' && c != '-')
            leading = false;
        copy[k++] = c == char(separator) ? '.' : c;
    }
    copy[k] = 0;
    double value = 0;
    TextToDouble(copy, &value);
    if (copy != stackCopy)
        DSDisposePtr(reinterpret_cast<UPtr>(copy));
    return value;
}

void StoreExtended(double const* value, int32_t fromType, int32_t type, void* out) {
    if (out && IsNumericType(type))
        ConvertNum(fromType, value, type, out);
}

struct ComplexText {
    double part[2] = {0, 0};
    bool ok = false;
};

// first number, then: the end; "i"; "arg" and an angle; or a signed second
// number and "i"; only spaces may follow.
ComplexText ReadComplex(char const* text, int32_t length, int32_t separator) {
    ComplexText c;
    char const* const end = text + length;
    char const* p = text;
    double const first = SciStrToDouble(&p, length, separator, 0);
    if (p == text) {
        c.part[0] = zb::numeric::kDoubleNaN;
        return c;
    }
    c.part[0] = first;
    p = SkipSpaceChars(p, end);
    if (p == end) {
        c.ok = true;
        return c;
    }
    if (*p == 'i') {
        c.part[0] = 0;
        c.part[1] = first;
        c.ok = SkipSpaceChars(p + 1, end) == end;
        return c;
    }
    bool const polar = IsArgAt(p, end);
    if (polar)
        p += 3;
    char const* const second = p;
    double const other = SciStrToDouble(&p, int32_t(end - p), separator, 0);
    if (p == second)
        return c;
    p = SkipSpaceChars(p, end);
    if (polar) {
        double magnitude = first;
        double angle = other;
        PolarToRect(&magnitude, &angle);
        c.part[0] = magnitude;
        c.part[1] = angle;
        c.ok = p == end;
        return c;
    }
    c.part[1] = other;
    if (p == end || *p != 'i')
        return c;
    c.ok = SkipSpaceChars(p + 1, end) == end;
    return c;
}

// Copies n bytes to out when they fit before outEnd.
bool PutRaw(char const* text, int32_t n, char*& out, char const* outEnd) {
    if (n > outEnd - out)
        return false;
    std::memcpy(out, text, size_t(n));
    out += n;
    return true;
}

// One part of a complex text for ComplexSIToSciText: rewritten when it carries
// a prefix, else copied. False when out has no room.
bool PutSIPart(char const* part, int32_t n, char*& out, char const* outEnd, int32_t separator, int32_t& rewritten) {
    int32_t const k = SIToSciText(part, n, out, int32_t(outEnd - out), separator);
    if (k == 0)
        return PutRaw(part, n, out, outEnd);
    out += k;
    ++rewritten;
    return true;
}

}  // namespace

extern "C" {

int32_t DecStrToNum(char const** position, int32_t length, int32_t typeCode) {
    return ReadIntAt(position, length, typeCode, 10, true);
}

int32_t UDecStrToNum(char const** position, int32_t length, int32_t typeCode) {
    return ReadIntAt(position, length, typeCode, 10, false);
}

int32_t HexStrToNum(char const** position, int32_t length, int32_t typeCode) {
    return ReadIntAt(position, length, typeCode, 16, true);
}

int32_t OctStrToNum(char const** position, int32_t length, int32_t typeCode) {
    return ReadIntAt(position, length, typeCode, 8, true);
}

int32_t BinStrToNum(char const** position, int32_t length, int32_t typeCode) {
    return ReadIntAt(position, length, typeCode, 2, true);
}

int32_t RTStrToNum64(char const** position, int32_t length, int32_t typeCode, int32_t base, int32_t unsignedFlag,
                     int64_t* value) {
    if (!position || !*position || base < 2 || base > 36)
        return 0;
    int32_t const type = typeCode & 0xFF;
    PtrSource s(*position, length);
    bool read = false;
    int64_t const v = ReadInteger(s, type, base, unsignedFlag == 0, type == kNumInt64 || type == kNumUInt64, read);
    if (!read)
        return 0;
    *position = s.p;
    if (value)
        *value = v;
    return 1;
}

char const* ScanNumberEnd(char const* text, int32_t length, int32_t decimalSeparator) {
    if (!text)
        return text;
    PtrSource s(text, length);
    ScanNumber(s, decimalSeparator & 0xFF);
    return s.p;
}

char const* ScanNumberEndDefault(char const* text, int32_t length) {
    return ScanNumberEnd(text, length, gDecimalPt);
}

int32_t SIToSciText(char const* text, int32_t length, char* out, int32_t outLength, int32_t decimalSeparator) {
    if (!text || !out || length < 0 || outLength < length + 4)
        return 0;
    // A text with a prefix ends with one (then spaces): most texts end there.
    char const* last = text + length;
    while (last > text && last[-1] == ' ')
        --last;
    if (last == text || !std::strchr("yzafpnumkMGTPEZYcdh", last[-1]))
        return 0;
    char const separator = char(decimalSeparator);
    PtrSource s(text, length);
    SkipSpaces(s);
    char sign = 0;
    if (s.Peek() == '+' || s.Peek() == '-') {
        sign = char(s.Peek());
        s.Next();
    }
    SkipSpaces(s);
    char const* const digits = s.p;
    int32_t count = 0;
    for (; IsDigitByte(s.Peek()); s.Next())
        ++count;
    if (s.Peek() == static_cast<unsigned char>(separator)) {
        s.Next();
        for (; IsDigitByte(s.Peek()); s.Next())
            ++count;
    }
    if (count == 0)
        return 0;
    char const* const digitsEnd = s.p;
    SkipSpaces(s);
    int32_t const power = TakePrefix(s);
    if (power == 0 || (s.Peek() != ' ' && s.Peek() != -1))
        return 0;
    SkipSpaces(s);
    if (s.Peek() != -1)
        return 0;
    int32_t n = 0;
    if (sign)
        out[n++] = sign;
    std::memcpy(out + n, digits, size_t(digitsEnd - digits));
    n += int32_t(digitsEnd - digits);
    out[n++] = 'e';
    out[n++] = power < 0 ? '-' : '+';
    n += NumToDecStr(power < 0 ? -power : power, out + n, outLength - n);
    return n;
}

int32_t ComplexSIToSciText(char const* text, int32_t length, char* out, int32_t outLength,
                           int32_t decimalSeparator) {
    if (!text || !out || length < 0 || outLength < 1)
        return 0;
    char const* const end = text + length;
    char const* p = SkipSpaceChars(text, end);
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // The split: a sign that does not follow an exponent letter, or "arg".
    char const* split = end;
    int32_t splitLength = 0;
    for (; p < end; ++p) {
        if ((*p == '+' || *p == '-') && p[-1] != 'e' && p[-1] != 'E') {
            split = p;
            splitLength = 1;
            break;
        }
        if (IsArgAt(p, end)) {
            split = p;
            splitLength = 3;
            break;
        }
    }
    // A final "i" (and the spaces after it) stays out of the last part.
    char const* const lastStart = split < end ? split + splitLength : text;
    char const* tail = end;
    for (char const* q = end; q > lastStart; --q) {
        if (q[-1] == ' ')
            continue;
        if (q[-1] == 'i')
            tail = q - 1;
        break;
    }
    char* o = out;
    char const* const outEnd = out + outLength - 1;
    int32_t rewritten = 0;
    bool ok;
    if (split < end) {
        ok = PutSIPart(text, int32_t(split - text), o, outEnd, decimalSeparator, rewritten) &&
             PutRaw(split, splitLength, o, outEnd) &&
             PutSIPart(lastStart, int32_t(tail - lastStart), o, outEnd, decimalSeparator, rewritten);
    } else {
        ok = PutSIPart(text, int32_t(tail - text), o, outEnd, decimalSeparator, rewritten);
    }
    ok = ok && PutRaw(tail, int32_t(end - tail), o, outEnd);
    if (!ok || rewritten == 0)
        return 0;
    *o = 0;
    return int32_t(o - out);
}

double SciStrToDouble(char const** position, int32_t length, int32_t decimalSeparator, int32_t allowPrefix) {
    if (!position || !*position || length <= 0)
        return 0.0;
    char const* const text = *position;
    int32_t const separator = decimalSeparator & 0xFF;
    PtrSource s(text, length);
    NumberShape shape;
    if (!ScanNumber(s, separator, &shape))
        return 0.0;
    if (allowPrefix && !shape.special && !shape.exponent) {
        PtrSource prefix = s;
        if (TakePrefix(prefix) != 0) {
            char sci[kSIScratch];
            int32_t const n = SIToSciText(text, prefix.Mark(), sci, kSIScratch, separator);
            if (n > 0) {
                *position = prefix.p;
                return ConvertNumberText(sci, n, separator);
            }
        }
    }
    *position = s.p;
    return ConvertNumberText(text, s.Mark(), separator);
}

int32_t SciStrToTypedNum(char const** position, int32_t length, int32_t typeAndFlags, void* value,
                         int32_t decimalSeparator) {
    if (!position || !*position)
        return 0;
    char const* const start = *position;
    double const d = SciStrToDouble(position, length, decimalSeparator, (typeAndFlags >> 16) != 0);
    int32_t const type = typeAndFlags & 0xFFFF;
    if (*position == start || !value || !IsNumericType(type))
        return 0;
    return ConvertNum(kNumDouble, &d, type, value);
}

int32_t RTSciStrToNum(char const** position, int32_t length, int32_t useLocaleSeparator, int32_t typeAndFlags,
                      void* value) {
    return SciStrToTypedNum(position, length, typeAndFlags, value, useLocaleSeparator ? gDecimalPt : '.');
}

int32_t TextToNum(char const* text, int32_t length, int32_t typeCode, void* value, int32_t code) {
    KCode const k = KCode(code & 0xFFFF);
    return TextToNumEx(text, length, typeCode, value, &k, gDecimalPt);
}

int32_t TextToNumEx(char const* text, int32_t length, int32_t typeCode, void* value, KCode const* code,
                    int32_t decimalSeparator) {
    int32_t const type = typeCode & 0xFF;
    if (!text || length < 0 || !IsNumericType(type))
        return 0;
    KCode k = code ? *code : KCode(0);
    int32_t family = KCodeClass(&k);
    int32_t const cls = GetNumClass(type);
    if (family == kKCodeRelTime || family == kKCodeAbsTime) {
        if (cls != 3)
            return 0;
        SetFormat(&k, kKCodeFixed);
        family = kKCodeFixed;
    }
    int32_t const separator = decimalSeparator & 0xFF;
    char sci[kSIScratch];
    if (family != kKCodeHex) {
        int32_t const n = cls == 3 ? ComplexSIToSciText(text, length, sci, kSIScratch, separator)
                                   : SIToSciText(text, length, sci, kSIScratch, separator);
        if (n > 0) {
            text = sci;
            length = n;
        }
    }
    alignas(8) unsigned char scratch[16];
    if (!value)
        value = scratch;
    bool const integerCode = family >= kKCodeDec && family <= kKCodeBin;
    if (cls <= 1 || (cls == 2 && integerCode))
        return TextToNumByKCode(&k, text, length, type, value);
    if (cls == 2) {
        char const* p = text;
        double const d = SciStrToDouble(&p, length, separator, 0);
        StoreExtended(&d, kNumExtended, type, value);
        return p != text && SkipSpaceChars(p, text + length) == text + length ? 1 : 0;
    }
    ComplexText const c = ReadComplex(text, length, separator);
    StoreExtended(c.part, kNumComplexExtended, type, value);
    return c.ok ? 1 : 0;
}

}  // extern "C"
