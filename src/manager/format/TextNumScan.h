// The grammar of number texts, over any byte source: a pointer range for the
// text readers, a byte stream for the scanning of the diagram.
//
// A source has Peek() (the next byte, -1 at its limit), Next() (consumes it),
// Mark() (bytes consumed so far) and Back(mark) (returns to an earlier mark).
#pragma once

#include <cstdint>

#include "manager/numeric/NumTypes.h"
#include "manager/text/StringSupport.h"

namespace zb::textnum {

struct PtrSource {
    char const* p;
    char const* begin;
    char const* end;

    PtrSource(char const* text, int32_t length) : p(text), begin(text), end(text + (length > 0 ? length : 0)) {}
    int Peek() const { return p < end ? static_cast<unsigned char>(*p) : -1; }
    void Next() { ++p; }
    int32_t Mark() const { return int32_t(p - begin); }
    void Back(int32_t mark) { p = begin + mark; }
};

inline bool IsDigitByte(int c) { return c >= '0' && c <= '9'; }

// 0 to 35 for 0-9, a-z, A-Z; 99 for anything else.
inline int DigitValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

inline int LowerByte(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

template <class Src>
void SkipSpaces(Src& s) {
    while (s.Peek() == ' ')
        s.Next();
}

// Consumes a lower-case word in any letter case; nothing when it is not there.
template <class Src>
bool TakeWordNoCase(Src& s, char const* word) {
    int32_t const mark = s.Mark();
    for (; *word; ++word, s.Next()) {
        if (LowerByte(s.Peek()) != *word) {
            s.Back(mark);
            return false;
        }
    }
    return true;
}

// Fits a reading to an 8- or 16-bit type code; other types keep the value.
inline int64_t FitToType(int64_t v, int32_t type, bool decimal) {
    auto fitSigned = [&](int64_t lo, int64_t hi, uint64_t range) -> int64_t {
        if (decimal)
            return v < lo ? lo : v > hi ? hi : v;
        return uint64_t(v) < range ? (uint64_t(v) > uint64_t(hi) ? v - int64_t(range) : v) : hi;
    };
    auto fitUnsigned = [&](int64_t hi) -> int64_t { return v < 0 ? 0 : v > hi ? hi : v; };
    switch (type) {
        case 1: return fitSigned(-128, 127, 256);
        case 2: return fitSigned(-32768, 32767, 65536);
        case 5: return fitUnsigned(255);
        case 6: return fitUnsigned(65535);
        default: return v;
    }
}

// An integer: spaces, one sign when signedReader, digits of the base. wide
// reads in 64 bits, else in 32. The value saturates on overflow; outside base
// 10 a signed type is read as its unsigned counterpart. With no digit the
// source is put back and read is false.
template <class Src>
int64_t ReadInteger(Src& s, int32_t typeCode, int32_t base, bool signedReader, bool wide, bool& read) {
    int32_t const start = s.Mark();
    int32_t const type = typeCode & 0xFF;
    bool const signedType = GetNumClass(type) != 1;
    bool const unsignedReading = !signedReader || !signedType || base != 10;
    SkipSpaces(s);
    bool negative = false;
    if (signedReader && (s.Peek() == '-' || s.Peek() == '+')) {
        negative = s.Peek() == '-';
        s.Next();
    }
    uint64_t const signedMax = wide ? uint64_t(INT64_MAX) : uint64_t(INT32_MAX);
    uint64_t const unsignedMax = wide ? UINT64_MAX : uint64_t(UINT32_MAX);
    uint64_t const limit = unsignedReading ? unsignedMax : signedMax + (negative ? 1 : 0);
    // magnitude * base + d stays within limit unless magnitude passes cutoff.
    uint64_t const cutoff = limit / uint64_t(base);
    uint64_t const lastDigit = limit % uint64_t(base);
    uint64_t magnitude = 0;
    bool overflow = false;
    int32_t digits = 0;
    for (int d; (d = DigitValue(s.Peek())) < base; s.Next(), ++digits) {
        if (overflow)
            continue;
        if (magnitude > cutoff || (magnitude == cutoff && uint64_t(d) > lastDigit))
            overflow = true;
        else
            magnitude = magnitude * uint64_t(base) + uint64_t(d);
    }
    read = digits > 0;
    if (!read) {
        s.Back(start);
        return 0;
    }
    int64_t v;
    if (overflow) {
        if (unsignedReading)
            v = int64_t(signedType && base != 10 ? signedMax : unsignedMax);
        else
            v = negative ? -int64_t(signedMax) - 1 : int64_t(signedMax);
    } else {
        v = int64_t(negative ? uint64_t(0) - magnitude : magnitude);
    }
    v = FitToType(v, type, base == 10);
    bool const fitted = type == 1 || type == 2 || type == 5 || type == 6;
    if (!wide && !fitted) {
        // The 32-bit word, widened as it was read.
        uint32_t const low = uint32_t(v);
        v = unsignedReading ? int64_t(low) : int64_t(int32_t(low));
    }
    return v;
}

// What ScanNumber found.
struct NumberShape {
    bool special = false;   // "inf" or "nan"
    bool exponent = false;  // an exponent part was taken
};

// Consumes a number's text: spaces, sign, spaces, then "inf", "nan" (without
// a sign) or digits with an optional separator and fraction (one digit at
// least) and an optional exponent. Nothing is consumed when there is none.
template <class Src>
bool ScanNumber(Src& s, int separator, NumberShape* shape = nullptr) {
    NumberShape found;
    int32_t const start = s.Mark();
    SkipSpaces(s);
    bool const signedText = s.Peek() == '+' || s.Peek() == '-';
    if (signedText)
        s.Next();
    SkipSpaces(s);
    if (TakeWordNoCase(s, "inf") || (!signedText && TakeWordNoCase(s, "nan"))) {
        found.special = true;
    } else {
        int32_t digits = 0;
        for (; IsDigitByte(s.Peek()); s.Next())
            ++digits;
        if (s.Peek() == separator) {
            s.Next();
            for (; IsDigitByte(s.Peek()); s.Next())
                ++digits;
        }
        if (digits == 0) {
            s.Back(start);
            return false;
        }
        int32_t const beforeExponent = s.Mark();
        if (s.Peek() == 'e' || s.Peek() == 'E') {
            s.Next();
            SkipSpaces(s);
            if (s.Peek() == '+' || s.Peek() == '-')
                s.Next();
            SkipSpaces(s);
            found.exponent = IsDigitByte(s.Peek());
            if (found.exponent) {
                while (IsDigitByte(s.Peek()))
                    s.Next();
            } else {
                s.Back(beforeExponent);
            }
        }
    }
    if (shape)
        *shape = found;
    return true;
}

// Consumes an SI prefix (indexes 1 to 20 of the prefix table; "da" before
// "d") and gives its power; 0 and nothing consumed when there is none.
template <class Src>
int32_t TakePrefix(Src& s) {
    static constexpr char kLetters[] = "yzafpnumkMGTPEZYcdh";
    static constexpr int8_t kPowers[] = {-24, -21, -18, -15, -12, -9, -6, -3, 3, 6, 9, 12, 15, 18, 21, 24, -2, -1, 2};
    int const c = s.Peek();
    if (c <= 0)
        return 0;
    for (int32_t i = 0; kLetters[i]; ++i) {
        if (kLetters[i] != c)
            continue;
        s.Next();
        if (c == 'd' && s.Peek() == 'a') {
            s.Next();
            return 1;
        }
        return kPowers[i];
    }
    return 0;
}

}  // namespace zb::textnum
