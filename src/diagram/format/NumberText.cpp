/*
 * Two routes lead from a number to text. NumToTextWithFlags converts the value to one or two
 * doubles, and PartText turns the digit rules into a display code for NumToTextByType, which
 * writes the characters; a significant-digit count or zero trimming mostly comes down to choosing
 * the number of decimals before that call. The RTMake functions skip those rules: they map a
 * precision to a display code, or pass a base, write into a stack buffer and let PutPadded build
 * the string handle.
 */
#include "diagram/format/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagram/format/FormatEngine.h"
#include "manager/format/KCode.h"
#include "manager/format/NumText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"

namespace {

constexpr int32_t kTextBufferSize = 256;

bool IsComplex(int32_t t) { return t >= kNumComplexSingle && t <= kNumComplexExtended; }
bool IsInteger(int32_t t) { return t >= kNumInt8 && t <= kNumUInt64; }

// The text padded on the left to width into *str.
MgErr PutPadded(LStrHandle* str, int32_t width, char const* text, int32_t n, char pad) {
    if (!str)
        return mgArgErr;
    // A width below n does not cut the text: width 2 with four characters gives length 4 and no
    // padding.
    int32_t const length = std::max(width, n);
    // Noted before the call, which may fill in *str; failing to make a new handle is reported as
    // mFullErr, while a failed resize keeps its own code.
    bool const fresh = !*str;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(str),
                                               static_cast<uint32_t>(length) + sizeof(int32_t)))
        return fresh ? mFullErr : err;
    LStr* s = **str;
    std::memset(s->str, pad, static_cast<size_t>(length - n));
    std::memcpy(s->str + (length - n), text, static_cast<size_t>(n));
    s->cnt = length;
    return mgNoErr;
}

MgErr MakeRealStr(int32_t width, int32_t display, int32_t localSeparator, LStrHandle* str, int32_t typeCode,
                  void const* value) {
    char buffer[kTextBufferSize];
    KCode const code = static_cast<KCode>(display);
    int32_t const n = NumToTextByType(value, typeCode & ~0x10, &code, buffer, kTextBufferSize,
                                      localSeparator ? gDecimalPt : '.', nullptr);
    return PutPadded(str, width, buffer, std::clamp(n, 0, kTextBufferSize), ' ');
}

// Digits after the point that value rounded to s significant digits shows
// under a letter: 'f' fixed, 'e' exponential, 'd' integer, 'g' engineering.
int32_t SigFigDecimals(double* value, int32_t s, char letter) {
    // e counts the digits before the point: 4 for 1234, -1 for 0.0123. Zero, infinities and NaN
    // keep 1.
    int32_t e = 1;
    if (std::isfinite(*value) && *value != 0) {
        char text[96];
        // Printing to s digits rounds first, so a carry reaches the exponent: 9.996 with s = 3
        // prints as 1.00e+01, which gives e = 2 and one decimal, 10.0.
        std::snprintf(text, sizeof text, "%.*e", s - 1, *value);
        char const* x = std::strrchr(text, 'e');
        e = x ? std::atoi(x + 1) + 1 : 1;
        *value = std::strtod(text, nullptr);
    }
    int32_t const e0 = e;
    // For 'g' the exponent steps by 3, leaving 1 to 3 digits before the point: 12345 has e = 5,
    // which becomes 2, so s = 3 leaves one decimal. Adding 3 keeps the remainder from going
    // negative for small values.
    if (letter == 'g')
        e = ((e - 1) % 3 + 3) % 3 + 1;
    else if (letter == 'd')
        e = std::max(e, s);
    else if (letter == 'e')
        e = 1;
    // No decimals are left, so the surplus digits are rounded away in the value itself: 1234 with
    // s = 2 is rounded at digit 4 - 2 and gives 1200.
    if (e > s) {
        *value = RoundAtDigit(*value, e0 - s);
        return 0;
    }
    return s - e;
}

// The number of trailing zeros after the point of text.
int32_t TrailingZeros(char const* text, int32_t n, int32_t separator) {
    int32_t i = 0;
    // Without a separator i passes n and the result is 0. The count below stops at the first
    // non-digit, so 1.500E+3 gives 2.
    while (i < n && text[i] != separator)
        ++i;
    int32_t zeros = 0;
    for (++i; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        zeros = text[i] == '0' ? zeros + 1 : 0;
    return zeros;
}

// One real part.
int32_t PartText(double value, int32_t elem, int32_t display, int32_t precision, char* buffer, int32_t size,
                 int32_t separator, int32_t* unitPrefix, bool sigFigs, bool trimZeros) {
    KCode k = static_cast<KCode>(display);
    int32_t const family = KCodeClass(&k);
    char letter = family == kKCodeFixed ? 'f' : family == kKCodeExp ? 'e' : family == kKCodeSI || family == kKCodeEng ? 'g' : 'd';
    int32_t digits = precision;
    if (sigFigs) {
        int32_t const s = std::clamp(precision, 1, kMaxFormatPrecision);
        digits = SigFigDecimals(&value, s, letter);
    }
    // Packs a number of decimals into a display code. Fixed notation negates it and exponential
    // adds the digit before the point, so 2 becomes -2 or 3; SI and engineering add it to their
    // base code. The integer families keep display.
    auto codeFor = [&](int32_t d) -> int32_t {
        switch (family) {
        case kKCodeFixed: return -std::min(d, kMaxFormatPrecision);
        case kKCodeExp: return std::min(d + 1, kMaxFormatPrecision);
        case kKCodeSI: return kKCodeSI + std::min(d, 30);
        case kKCodeEng: return kKCodeEng + std::min(d, 31);
        default: return display;
        }
    };
    unsigned char local[16] = {};
    ConvertNum(kNumDouble, &value, elem, local);
    int32_t const given = unitPrefix ? *unitPrefix : kNoPrefixExponent;
    int32_t state = given;
    int32_t* statePtr = given == kNoPrefixExponent ? nullptr : &state;
    // A trial pass counts the trailing zeros, and the text is then written again with fewer
    // decimals, so an exponent behind them stays whole: 2.500 counts 2 and becomes 2.5. The prefix
    // state is reset because the trial may have changed it.
    if (trimZeros && family != kKCodeDec && family != kKCodeUDec && digits > 0) {
        KCode const c = static_cast<KCode>(codeFor(digits));
        int32_t const n = NumToTextByType(local, elem, &c, buffer, size, separator, statePtr);
        digits = std::max(0, digits - TrailingZeros(buffer, n, separator));
        state = given;
    }
    KCode const c = static_cast<KCode>(codeFor(digits));
    int32_t n = NumToTextByType(local, elem, &c, buffer, size, separator, statePtr);
    // One byte of size stays free for the terminator that the caller writes.
    n = std::clamp(n, 0, size > 0 ? size - 1 : 0);
    if (sigFigs && letter != 'g')
        ZeroInsignificantDigits(precision, buffer, n);
    if (statePtr)
        *unitPrefix = state;
    return n;
}

}  // namespace

// A precision of 0 becomes 1. With a negative one the integer letters get 0, 't' gets 3 and other
// letters 6, in either case.
int32_t SigFigCount(int32_t precision, char letter) {
    if (precision < 0)
        return std::strchr("bdhoux", std::tolower(static_cast<unsigned char>(letter))) ? 0
               : std::tolower(static_cast<unsigned char>(letter)) == 't'             ? 3
                                                                                     : 6;
    return std::clamp(precision, 1, kMaxFormatPrecision);
}

double RoundAtDigit(double value, int32_t k) {
    if (value == 0 || !std::isfinite(value))
        return value;
    // Half a unit is added away from zero and the rest truncated: 1250 at k = 2 becomes 1300, and
    // -1250 becomes -1300.
    double const scale = std::pow(10.0, k);
    double const half = 5 * std::pow(10.0, k - 1);
    double const r = value > 0 ? value + half : value - half;
    return std::trunc(r / scale) * scale;
}

void ZeroInsignificantDigits(int32_t n, char* text, int32_t length) {
    if (!text)
        return;
    n = std::clamp(n, 1, kMaxFormatPrecision);
    int32_t i = 0;
    auto isDigit = [&](int32_t j) { return j < length && std::isdigit(static_cast<unsigned char>(text[j])); };
    for (int32_t number = 0; number < 2 && i < length; ++number) {
        while (i < length && !isDigit(i))
            ++i;
        // Leading zeros are not significant: in 0.0012345 the count starts at the 1.
        while (i < length && (text[i] == '0' || text[i] == '.' || text[i] == ','))
            ++i;
        int32_t count = 0;
        for (; i < length && (isDigit(i) || text[i] == '.' || text[i] == ','); ++i) {
            if (!isDigit(i))
                continue;
            // Digits are overwritten, not removed, so length and point stay: 12345.67 with n = 3
            // becomes 12300.00.
            if (++count > n)
                text[i] = '0';
        }
        while (i < length && text[i] == ' ')
            ++i;
        // Exponent digits are stepped over, or the next round would take them for the second
        // number.
        if (i < length && (text[i] == 'E' || text[i] == 'e')) {
            ++i;
            if (i < length && (text[i] == '+' || text[i] == '-'))
                ++i;
            while (isDigit(i))
                ++i;
        }
    }
}

int32_t NumToTextWithFlags(void const* data, int32_t typeCode, int32_t display, int32_t precision, char* buffer,
                           int32_t bufferSize, int32_t separator, int32_t* unitPrefix, bool sigFigs, bool trimZeros) {
    if (!buffer || bufferSize <= 0)
        return 0;
    KCode const k = static_cast<KCode>(display);
    int32_t const family = KCodeClass(&k);
    int32_t const elemType = (typeCode >= 1 && typeCode <= 30) ? (typeCode & ~0x10) : typeCode;
    // Precision, sigFigs and trimZeros have no effect on this path.
    if (family == kKCodeHex || family == kKCodeOct || family == kKCodeBin || !data ||
        (!IsComplex(elemType) && !IsInteger(elemType) && elemType != kNumSingle && elemType != kNumDouble &&
         elemType != kNumExtended))
        return NumToTextByType(data, elemType, &k, buffer, bufferSize, separator, nullptr);
    if (precision < 0)
        precision = 6;
    double parts[2] = {0, 0};
    bool const complex = IsComplex(elemType);
    ConvertNum(elemType, data, complex ? kNumComplexDouble : kNumDouble, parts);
    // Relies on each complex type code lying 3 above the code of its part type.
    int32_t const elem = complex ? elemType - 3 : elemType;
    int32_t total = 0;
    for (int32_t p = 0; p < (complex ? 2 : 1) && total < bufferSize - 1; ++p) {
        char* at = buffer + total;
        int32_t room = bufferSize - total;
        if (p == 1) {
            // A negative part brings its own minus sign: 1.5 with -2 reads "1.5 -2 i", with 2 it
            // reads "1.5 +2 i".
            char const* lead = parts[1] >= 0 ? " +" : " ";
            int32_t const l = static_cast<int32_t>(std::strlen(lead));
            // What is left must hold the lead, one digit, " i" and the terminator; otherwise the
            // text ends after the real part.
            if (room <= l + 3)
                break;
            std::memcpy(at, lead, static_cast<size_t>(l));
            at += l;
            room -= l;
            total += l;
        }
        // The parts of a complex value keep their own prefixes.
        int32_t const n = PartText(parts[p], elem, display, precision, at, room - (p == 1 ? 2 : 0), separator,
                                   complex ? nullptr : unitPrefix, sigFigs, trimZeros);
        total += n;
        if (p == 1) {
            std::memcpy(buffer + total, " i", 2);
            total += 2;
        }
    }
    buffer[std::min(total, bufferSize - 1)] = 0;
    return total;
}

extern "C" MgErr RTMakeIntStr(int32_t width, int32_t typeCode, void const* value, LStrHandle* str, int32_t base,
                              int32_t signedFlag) {
    if (!value || !str)
        return mgArgErr;
    uint32_t low = 0;
    int32_t const plain = typeCode & ~0x10;
    // Narrow integers in other bases are masked to their own width, so an int8 of -1 shows as FF,
    // not FFFFFFFF. low sits outside this block because value points to it afterwards.
    if (base != 10 && (plain == kNumInt16 || plain == kNumInt8)) {
        int32_t v = 0;
        ConvertNum(plain, value, kNumInt32, &v);
        low = static_cast<uint32_t>(v) & (plain == kNumInt8 ? 0xFFu : 0xFFFFu);
        value = &low;
        typeCode = kNumUInt32;
        signedFlag = 0;
    }
    char buffer[kTextBufferSize];
    int32_t const n = IntToTextInBase(value, buffer, kTextBufferSize, base, signedFlag, typeCode & ~0x10);
    return PutPadded(str, width, buffer, std::clamp(n, 0, kTextBufferSize), base == 10 ? ' ' : '0');
}

extern "C" MgErr RTMakeExpStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str,
                              int32_t typeCode, void const* value) {
    // The code includes the digit before the point: precision 2 gives 3, and a negative precision
    // gives 1, no decimals.
    int32_t const display = precision < 0 ? 1 : std::min(precision + 1, kMaxFormatPrecision);
    return MakeRealStr(width, display, localSeparator, str, typeCode, value);
}

extern "C" MgErr RTMakeFraStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str,
                              int32_t typeCode, void const* value) {
    int32_t const display = precision < 0 ? 0 : -std::min(precision, kMaxFormatPrecision);
    return MakeRealStr(width, display, localSeparator, str, typeCode, value);
}

extern "C" MgErr RTMakeEngStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str,
                              int32_t typeCode, void const* value) {
    // A negative precision falls back to kKCodeEng, no decimals.
    int32_t const display = std::clamp(kKCodeEng + precision, kKCodeEng, 162);
    return MakeRealStr(width, display, localSeparator, str, typeCode, value);
}
