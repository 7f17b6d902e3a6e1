#include "manager/PrintfNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "manager/DebugStream.h"
#include "manager/NumConvert.h"

static const char _rcsid_[] = "";

namespace zb::printf {

namespace {

constexpr char kFile[] = "manager/PrintfNumber";

enum : int32_t {
    kInt8 = 1, kInt16, kInt32, kInt64, kUInt8, kUInt16, kUInt32, kUInt64,
    kSingle, kDouble, kExtended, kComplexSingle, kComplexDouble, kComplexExtended
};

bool IsInteger(int32_t t) { return t >= kInt8 && t <= kUInt64; }
bool IsUnsigned(int32_t t) { return t >= kUInt8 && t <= kUInt64; }
bool IsComplex(int32_t t) { return t >= kComplexSingle && t <= kComplexExtended; }
bool Is64(int32_t t) { return t == kInt64 || t == kUInt64; }

// The integer's bits, zero-extended.
uint64_t Bits(void const* v, int32_t t) {
    switch (t) {
    case kInt8: case kUInt8: { uint8_t x; std::memcpy(&x, v, 1); return x; }
    case kInt16: case kUInt16: { uint16_t x; std::memcpy(&x, v, 2); return x; }
    case kInt32: case kUInt32: { uint32_t x; std::memcpy(&x, v, 4); return x; }
    default: { uint64_t x; std::memcpy(&x, v, 8); return x; }
    }
}

int64_t Signed(void const* v, int32_t t) {
    uint64_t b = Bits(v, t);
    switch (t) {
    case kInt8: return int8_t(b);
    case kInt16: return int16_t(b);
    case kInt32: return int32_t(b);
    default: return int64_t(b);
    }
}

// A real value (the real part of a complex one) as a double.
double Real(void const* v, int32_t t) {
    if (IsInteger(t))
        return IsUnsigned(t) ? double(Bits(v, t)) : double(Signed(v, t));
    if (t == kSingle || t == kComplexSingle) {
        float f;
        std::memcpy(&f, v, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, v, sizeof d);
    return d;
}

double Imaginary(void const* v, int32_t t) {
    if (t == kComplexSingle) {
        float f;
        std::memcpy(&f, static_cast<char const*>(v) + sizeof f, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, static_cast<char const*>(v) + sizeof d, sizeof d);
    return d;
}

struct Sink {
    char* p;
    char* end;  // room for the text, the NUL excluded
    bool overflow = false;
    void Put(char c) {
        if (p < end)
            *p++ = c;
        else
            overflow = true;
    }
    void Put(char const* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            Put(s[i]);
    }
};

void PutUnsigned(Sink& s, uint64_t v, int base) {
    char digits[65];
    auto r = std::to_chars(digits, digits + sizeof digits, v, base);
    for (char* q = digits; q < r.ptr; ++q)
        s.Put(*q >= 'a' ? char(*q - 'a' + 'A') : *q);
}

void PutSigned(Sink& s, int64_t v) {
    if (v < 0) {
        s.Put('-');
        PutUnsigned(s, 0 - uint64_t(v), 10);
    } else {
        PutUnsigned(s, uint64_t(v), 10);
    }
}

int32_t ToInt32(void const* v, int32_t t) {
    int32_t out = 0;
    ConvertNum(t, v, kInt32, &out);
    return out;
}

void PutDecimal(Sink& s, void const* v, int32_t t, bool unsignedCode) {
    if (Is64(t)) {
        if (unsignedCode || t == kUInt64)
            PutUnsigned(s, Bits(v, t), 10);
        else
            PutSigned(s, Signed(v, t));
    } else if (IsInteger(t)) {
        if (unsignedCode || IsUnsigned(t))
            PutUnsigned(s, Bits(v, t), 10);
        else
            PutSigned(s, Signed(v, t));
    } else if (unsignedCode) {
        uint32_t out = 0;
        ConvertNum(t, v, kUInt32, &out);
        PutUnsigned(s, out, 10);
    } else {
        PutSigned(s, ToInt32(v, t));
    }
}

void PutRadix(Sink& s, void const* v, int32_t t, int base) {
    if (IsInteger(t)) {
        PutUnsigned(s, Bits(v, t), base);
        return;
    }
    if (IsComplex(t))
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Complex number can't be shown in bin/hex/oct";
    uint64_t bits = 0;
    if (Real(v, t) < 0) {
        int64_t x = 0;
        ConvertNum(t, v, kInt64, &x);
        bits = uint64_t(x);
    } else {
        ConvertNum(t, v, kUInt64, &bits);
    }
    PutUnsigned(s, bits, base);
}

// The exponent loses its leading zeros, keeping one digit.
void PutExponential(Sink& s, double d, int decimals) {
    char text[400];
    auto r = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific, decimals);
    char* q = text;
    while (q < r.ptr && *q != 'e')
        s.Put(*q++);
    if (q == r.ptr)
        return;
    s.Put('E');
    ++q;
    if (q < r.ptr && (*q == '+' || *q == '-'))
        s.Put(*q++);
    while (q + 1 < r.ptr && *q == '0')
        ++q;
    s.Put(q, size_t(r.ptr - q));
}

void PutReal(Sink& s, double d, int32_t t, int32_t code, int32_t room) {
    if (std::isnan(d)) {
        s.Put("NaN", 3);
        return;
    }
    if (std::isinf(d)) {
        if (d < 0)
            s.Put("-Inf", 4);
        else
            s.Put("Inf", 3);
        return;
    }
    if (code <= 0) {
        int32_t decimals = -code;
        double value = d;
        if (NumberFitsFixed(kDouble, &value, room - decimals - 3)) {
            char text[400];
            auto r = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, decimals);
            if (r.ec == std::errc())
                s.Put(text, size_t(r.ptr - text));
            else
                s.overflow = true;
            return;
        }
        code = decimals + 1;
    }
    (void)t;
    PutExponential(s, d, code - 1);
}

}  // namespace

bool NumberFitsFixed(int32_t typeCode, void const* value, int32_t limit) {
    if (!value)
        return true;
    auto magnitude = [](double x) { return x == 0 ? 1 : int32_t(std::fabs(std::trunc(std::log10(std::fabs(x))))); };
    int32_t count = 0;
    auto part = [&](double x, bool& special) {
        if (std::isnan(x) || std::isinf(x)) {
            special = true;
            return;
        }
        count += magnitude(x);
    };
    bool special = false;
    if (IsComplex(typeCode)) {
        double im = Imaginary(value, typeCode);
        count += im < 0 ? 5 : 4;
        part(im, special);
    }
    double re = Real(value, typeCode);
    if (re < 0)
        count += 1;
    part(re, special);
    if (special)
        return limit > 2 && typeCode != kExtended && typeCode != kComplexExtended;
    return count <= limit;
}

int32_t NumberText(void const* value, int32_t typeCode, int32_t code, uint8_t separator, char* buffer,
                   int32_t bufferLength) {
    if (bufferLength <= 0)
        return 0;
    Sink s{buffer, buffer + bufferLength - 1};
    if (typeCode < kInt8 || typeCode > kComplexExtended || !value) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "unsupported type in NumToText";
        *buffer = 0;
        return 0;
    }
    switch (code) {
    case 64: PutDecimal(s, value, typeCode, false); break;
    case 65: PutDecimal(s, value, typeCode, true); break;
    case 66: PutRadix(s, value, typeCode, 16); break;
    case 67: PutRadix(s, value, typeCode, 8); break;
    case 68: PutRadix(s, value, typeCode, 2); break;
    default:
        if (IsInteger(typeCode) && Is64(typeCode) && code <= 0) {
            PutDecimal(s, value, typeCode, false);
            if (code < 0) {
                s.Put('.');
                for (int32_t i = 0; i < -code; ++i)
                    s.Put('0');
            }
            break;
        }
        PutReal(s, Real(value, typeCode), typeCode, code, bufferLength);
        if (IsComplex(typeCode)) {
            double im = Imaginary(value, typeCode);
            s.Put(' ');
            if (!(im < 0))
                s.Put('+');
            PutReal(s, im, typeCode, code, bufferLength);
            s.Put(" i", 2);
        }
        if (separator != '.') {
            for (char* q = buffer; q < s.p; ++q)
                if (*q == '.')
                    *q = char(separator);
        }
        break;
    }
    if (s.overflow)
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "buffer overflow";
    *s.p = 0;
    return int32_t(s.p - buffer);
}

}  // namespace zb::printf
