#include "manager/PrintfNumber.h"

#include <cmath>
#include <cstring>

#include "manager/NumText.h"

namespace zb::printf {

namespace {

enum : int32_t {
    kInt8 = 1, kInt16, kInt32, kInt64, kUInt8, kUInt16, kUInt32, kUInt64,
    kSingle, kDouble, kExtended, kComplexSingle, kComplexDouble, kComplexExtended
};

bool IsInteger(int32_t t) { return t >= kInt8 && t <= kUInt64; }
bool IsUnsigned(int32_t t) { return t >= kUInt8 && t <= kUInt64; }
bool IsComplex(int32_t t) { return t >= kComplexSingle && t <= kComplexExtended; }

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
    KCode const k = KCode(code);
    return NumToTextByType(value, typeCode, &k, buffer, bufferLength, separator, nullptr);
}

}  // namespace zb::printf
