#include "manager/numeric/FloatClassify.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kFraction52 = (uint64_t{1} << 52) - 1;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;
constexpr uint64_t kFraction48 = (uint64_t{1} << 48) - 1;

// Exponent of the flattened form, and its bias less the double's.
constexpr uint64_t kFlatExpMax = 0x7FFF;
constexpr int32_t kRebias = 16383 - 1023;
// Flattened exponent of 2^-1074, the double's smallest subnormal.
constexpr int32_t kFlatExpOfMinSubnormal = 16383 - 1074;

uint64_t BitsOf(double const* value) {
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return bits;
}

void StoreBits(double* value, uint64_t bits) {
    std::memcpy(value, &bits, sizeof bits);
}

void PutBig64(unsigned char* p, uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
}

uint64_t GetBig64(unsigned char const* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// The double bits for the flattened value hi:lo whose rebiased exponent d is
// at most 0: the 113-bit significand shifted to a subnormal fraction, rounded
// on the first bit shifted out. A carry into the exponent field gives the
// smallest normal double, as it should.
uint64_t SubnormalFromFlat(uint64_t sign, int32_t d, uint64_t hi, uint64_t lo) {
    uint64_t const sigHi = (uint64_t{1} << 48) | (hi & kFraction48);
    unsigned const shift = static_cast<unsigned>(61 - d);  // 61 to 113
    uint64_t fraction;
    uint64_t roundBit;
    if (shift >= 64) {
        fraction = sigHi >> (shift - 64);
        roundBit = shift == 64 ? lo >> 63 : (sigHi >> (shift - 65)) & 1;
    } else {
        fraction = (sigHi << (64 - shift)) | (lo >> shift);
        roundBit = (lo >> (shift - 1)) & 1;
    }
    return sign | (fraction + roundBit);
}

}  // namespace

extern "C" {

int32_t ClassifyFloatNumber(void const* value, int32_t typeCode) {
    if (value == nullptr) {
        return kFloatOrdinary;
    }
    switch (typeCode) {
    case kFloatTypeSingle: {
        uint32_t bits;
        std::memcpy(&bits, value, sizeof bits);
        return zb::numeric::ClassifyFloat(std::bit_cast<float>(bits));
    }
    case kFloatTypeDouble:
    case kFloatTypeExtended:
        return zb::numeric::ClassifyFloat(std::bit_cast<double>(BitsOf(static_cast<double const*>(value))));
    default:
        return kFloatOrdinary;
    }
}

int32_t GetFPClass(double value) {
    uint64_t const bits = std::bit_cast<uint64_t>(value);
    bool const negative = (bits & kSignBit) != 0;
    switch (zb::numeric::ClassifyFloat(value)) {
    case kFloatNaN:
        return (bits & kQuietBit) ? kFPQuietNaN : kFPSignallingNaN;
    case kFloatNegInf:
        return kFPNegInf;
    case kFloatPosInf:
        return kFPPosInf;
    default:
        break;
    }
    if (value == 0) {
        return negative ? kFPNegZero : kFPPosZero;
    }
    if ((bits & ~kSignBit) >> 52 == 0) {
        return negative ? kFPNegSubnormal : kFPPosSubnormal;
    }
    return negative ? kFPNegNormal : kFPPosNormal;
}

void DoubleToFlatExt(double const* value, void* dst) {
    uint64_t const bits = BitsOf(value);
    uint64_t const sign = bits & kSignBit;
    uint64_t const exponent = (bits >> 52) & 0x7FF;
    uint64_t fraction = bits & kFraction52;
    uint64_t hi;
    uint64_t lo = 0;
    if (exponent == 0x7FF) {
        if (fraction == 0) {
            hi = sign | (kFlatExpMax << 48);
        } else if (fraction & kQuietBit) {
            hi = ~kSignBit;
            lo = ~uint64_t{0};
        } else {
            hi = kFlatExpMax << 48;
            lo = 1;
        }
    } else if (exponent == 0 && fraction == 0) {
        hi = sign;
    } else {
        int32_t flatExponent;
        if (exponent == 0) {
            // Normalise: the leading one at bit k becomes the implicit one.
            int const k = 63 - std::countl_zero(fraction);
            flatExponent = kFlatExpOfMinSubnormal + k;
            fraction = (fraction << (52 - k)) & kFraction52;
        } else {
            flatExponent = static_cast<int32_t>(exponent) + kRebias;
        }
        hi = sign | (static_cast<uint64_t>(flatExponent) << 48) | (fraction >> 4);
        lo = fraction << 60;
    }
    auto* out = static_cast<unsigned char*>(dst);
    PutBig64(out, hi);
    PutBig64(out + 8, lo);
}

void FlatExtToDouble(void const* src, double* value) {
    auto const* in = static_cast<unsigned char const*>(src);
    uint64_t const hi = GetBig64(in);
    uint64_t const lo = GetBig64(in + 8);
    uint64_t const sign = hi & kSignBit;
    int32_t const exponent = static_cast<int32_t>((hi >> 48) & kFlatExpMax);
    uint64_t const infinity = sign | (uint64_t{0x7FF} << 52);

    if (exponent == 0) {
        StoreBits(value, sign);
        return;
    }
    if (exponent == static_cast<int32_t>(kFlatExpMax)) {
        if ((hi & kFraction48) == 0 && lo == 0) {
            StoreBits(value, infinity);
        } else if (hi & 0x8000) {  // fraction bit 79
            StoreBits(value, 0x7FFFFFFFFFFFFFFF);
        } else {
            StoreBits(value, 0x7FF0000000000001);
        }
        return;
    }
    int32_t const d = exponent - kRebias;
    if (d >= 2047) {
        StoreBits(value, infinity);
    } else if (d >= 1) {
        uint64_t fraction = ((hi & kFraction48) << 4) | (lo >> 60);
        uint64_t biased = static_cast<uint64_t>(d);
        // The largest binade is truncated so that it never rounds up to infinity.
        if (d <= 2045 && ((lo >> 59) & 1)) {
            if (++fraction > kFraction52) {
                fraction = 0;
                ++biased;
            }
        }
        StoreBits(value, sign | (biased << 52) | fraction);
    } else if (d >= -52) {
        StoreBits(value, SubnormalFromFlat(sign, d, hi, lo));
    } else {
        StoreBits(value, sign);
    }
}

int32_t DoubleToText(char* buffer, size_t bufSize, int32_t precision,
                     double const* value, int32_t exponential) {
    // std::to_chars gives the same correctly rounded digits as printf,
    // without its locale and stream set-up; the C library keeps the
    // non-finite texts and the texts that do not fit.
    if (std::isfinite(*value) && precision >= 0 && bufSize > 1) {
        auto const format = exponential ? std::chars_format::scientific : std::chars_format::fixed;
        auto const r = std::to_chars(buffer, buffer + bufSize - 1, *value, format, precision);
        if (r.ec == std::errc()) {
            *r.ptr = 0;
            if (exponential) {
                if (char* e = std::strchr(buffer, 'e'))
                    *e = 'E';
            }
            return static_cast<int32_t>(r.ptr - buffer);
        }
    }
    return std::snprintf(buffer, bufSize, exponential ? "%.*E" : "%.*f",
                         static_cast<int>(precision), *value);
}

}  // extern "C"

namespace {

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole text of a sign, digits with a point and an exponent, read by the
// correctly rounded std::from_chars as sscanf reads it; false for any other
// text and for values out of range, which sscanf reads.
bool ReadPlainDecimal(char const* text, double* value) {
    char const* p = text;
    bool const negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!IsDecimalDigit(*p) && !(*p == '.' && IsDecimalDigit(p[1])))
        return false;
    char const* const end = p + std::strlen(p);
    double v = 0;
    auto const r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    *value = negative ? -v : v;
    return true;
}

}  // namespace

extern "C" {

void TextToDouble(char const* text, double* value) {
    if (ReadPlainDecimal(text, value))
        return;
    auto const equalsIgnoringCase = [text](char const* word) {
        size_t i = 0;
        for (; word[i] != '\0'; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != word[i]) {
                return false;
            }
        }
        return text[i] == '\0';
    };
    if (equalsIgnoringCase("inf")) {
        *value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase("-inf")) {
        *value = -std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase("nan")) {
        *value = zb::numeric::kDoubleNaN;
    } else if (std::sscanf(text, "%lf", value) != 1) {
        *value = 0;
    }
}

}  // extern "C"
