/*
 * Turns numbers into text for the formatter. Values described by a type code are read from memory
 * and passed by NumberText to the general converter, while IntegerText and FixedText handle plain
 * integers and common doubles with std::to_chars. FixedText may decline with -1, and its caller
 * then has to use NumberText. NumberFitsFixed is asked beforehand whether a value is short enough
 * for fixed notation.
 */
#include "manager/format/PrintfNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "manager/format/NumText.h"

namespace zb::printf {

namespace {

// The order matters: the tests below rely on unbroken ranges, and the braced type names in
// PrintfEngine.cpp are numbered the same way.
enum : int32_t {
    kInt8 = 1, kInt16, kInt32, kInt64, kUInt8, kUInt16, kUInt32, kUInt64,
    kSingle, kDouble, kExtended, kComplexSingle, kComplexDouble, kComplexExtended
};

bool IsInteger(int32_t t) { return t >= kInt8 && t <= kUInt64; }
bool IsUnsigned(int32_t t) { return t >= kUInt8 && t <= kUInt64; }
bool IsComplex(int32_t t) { return t >= kComplexSingle && t <= kComplexExtended; }

// The integer's bits, zero-extended.
uint64_t Bits(void const* v, int32_t t) {
    // memcpy is used because the value may lie at any address, aligned or not.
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
    // Narrowing restores the sign that Bits dropped: the byte 0xFF arrives as 255 and becomes -1.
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
    // The extended codes are read as a double here too.
    double d;
    std::memcpy(&d, v, sizeof d);
    return d;
}

// Finite magnitudes whose digit count is at most kFewDigits, without a logarithm.
constexpr double kFewDigitsLow = 1e-16;
constexpr double kFewDigitsHigh = 1e16;
constexpr int32_t kFewDigits = 16;

// False for zero, infinities and NaN, so callers treat zero separately.
bool HasFewDigits(double x) {
    double const m = std::fabs(x);
    return m >= kFewDigitsLow && m <= kFewDigitsHigh;
}

double Imaginary(void const* v, int32_t t) {
    if (t == kComplexSingle) {
        float f;
        // The imaginary part lies directly behind the real one, at offset 4 for single and 8 for
        // the others.
        std::memcpy(&f, static_cast<char const*>(v) + sizeof f, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, static_cast<char const*>(v) + sizeof d, sizeof d);
    return d;
}

}  // namespace

bool NumberFitsFixed(int32_t typeCode, void const* value, int32_t limit) {
    if (!value)
        return true;
    // The size of the power of ten, cut to a whole number: 1234 and 0.0005 both give 3. Zero is
    // set to 1 because its logarithm is infinite.
    auto magnitude = [](double x) { return x == 0 ? 1 : int32_t(std::fabs(std::trunc(std::log10(std::fabs(x))))); };
    if (!IsComplex(typeCode)) {
        double const re = Real(value, typeCode);
        // In this range the magnitude is at most 16 and a sign adds 1, so with a limit of 17 or
        // more the answer is known without the logarithm.
        if ((re == 0 || HasFewDigits(re)) && kFewDigits + 1 <= limit)
            return true;
    }
    int32_t count = 0;
    auto part = [&](double x, bool& special) {
        // These have no digit count, and converting their logarithm to an integer would be
        // undefined.
        if (std::isnan(x) || std::isinf(x)) {
            special = true;
            return;
        }
        count += magnitude(x);
    };
    bool special = false;
    if (IsComplex(typeCode)) {
        double im = Imaginary(value, typeCode);
        // A negative imaginary part costs one character more.
        count += im < 0 ? 5 : 4;
        part(im, special);
    }
    double re = Real(value, typeCode);
    if (re < 0)
        count += 1;
    part(re, special);
    // NaN and infinities need a limit of at least 3, and the extended codes are refused.
    if (special)
        return limit > 2 && typeCode != kExtended && typeCode != kComplexExtended;
    return count <= limit;
}

int32_t NumberText(void const* value, int32_t typeCode, int32_t code, uint8_t separator, char* buffer,
                   int32_t bufferLength) {
    KCode const k = KCode(code);
    return NumToTextByType(value, typeCode, &k, buffer, bufferLength, separator, nullptr);
}

// The buffer needs 66 bytes: the room below and a NUL.
int32_t IntegerText(int64_t value, bool wide, int32_t code, char* buffer) {
    constexpr int32_t kRoom = 65;  // 64 binary digits, or a sign and 19 decimal ones
    char* const end = buffer + kRoom;
    std::to_chars_result r;
    if (code == 64) {
        r = wide ? std::to_chars(buffer, end, value) : std::to_chars(buffer, end, int32_t(value));
    } else {
        // A narrow value is cut to 32 bits first, so -1 in hexadecimal gives "FFFFFFFF" and not
        // sixteen digits.
        uint64_t const bits = wide ? uint64_t(value) : uint32_t(value);
        int const base = code == 65 ? 10 : code == 66 ? 16 : code == 67 ? 8 : 2;
        r = std::to_chars(buffer, end, bits, base);
        // std::to_chars writes lowercase hexadecimal digits, and the output uses capitals.
        if (base == 16)
            for (char* c = buffer; c < r.ptr; ++c)
                if (*c >= 'a')
                    *c = char(*c - 'a' + 'A');
    }
    *r.ptr = 0;
    return int32_t(r.ptr - buffer);
}

// Returns -1 with the buffer untouched when the value is outside the quick range.
int32_t FixedText(double value, int32_t precision, uint8_t separator, char* buffer) {
    // Negative zero keeps the slow path's handling of the sign.
    if (!HasFewDigits(value) && !(value == 0 && !std::signbit(value)))
        return -1;
    constexpr int32_t kRoom = 127;  // sign, 17 digits, point and 63 decimals
    // The result is not checked for an error, so the precision must stay at 63 or below, as
    // Floating ensures.
    std::to_chars_result const r = std::to_chars(buffer, buffer + kRoom, value, std::chars_format::fixed, precision);
    *r.ptr = 0;
    // A separator of 0 keeps the point. With ',' the text "3.14" becomes "3,14".
    if (separator != '.' && separator != 0)
        for (char* c = buffer; c < r.ptr; ++c)
            if (*c == '.')
                *c = char(separator);
    return int32_t(r.ptr - buffer);
}

}  // namespace zb::printf
