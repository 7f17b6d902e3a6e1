// Floating-point classification by bits, the 16-byte flattened extended form
// and double text with infinities and NaN spelled out.
//
// Extended values are 8-byte doubles in memory. Flattened, they are IEEE 754
// binary128 in big-endian byte order: sign, 15-bit exponent (bias 16383),
// 112-bit fraction.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Floating-point type codes.
enum : int32_t {
    kFloatTypeSingle = 9,
    kFloatTypeDouble = 10,
    kFloatTypeExtended = 11
};

// Classes returned by ClassifyFloatNumber.
enum : int32_t {
    kFloatOrdinary = 0,  // finite (zero included), or not a floating-point type code
    kFloatNegInf = 1,
    kFloatPosInf = 2,
    kFloatNaN = 3        // of either sign
};

// Classes returned by GetFPClass.
enum : int32_t {
    kFPSignallingNaN = 0,
    kFPQuietNaN = 1,
    kFPNegInf = 2,
    kFPPosInf = 3,
    kFPNegSubnormal = 4,
    kFPPosSubnormal = 5,
    kFPNegZero = 6,
    kFPPosZero = 7,
    kFPNegNormal = 8,
    kFPPosNormal = 9
};

// Size of a flattened extended value.
inline constexpr size_t kFlatExtSize = 16;

extern "C" {

// Class of the float at value for type code 9, 10 or 11 (11 is read as a
// double); kFloatOrdinary for any other code and for a null value.
int32_t ClassifyFloatNumber(void const* value, int32_t typeCode);

// The finer class of a double.
int32_t GetFPClass(double value);

// Writes the 16-byte flattened form of *value at dst. Every NaN becomes one
// of two patterns: signalling 7FFF 0000...0001, quiet 7FFF FFFF...FFFF.
void DoubleToFlatExt(double const* value, void* dst);

// Reads the 16-byte flattened form at src into *value, rounding the fraction
// to 52 bits (halves away from zero) and saturating out-of-range exponents to
// infinity or zero. A NaN becomes 7FFFFFFF FFFFFFFF when fraction bit 79 is
// set, else 7FF00000 00000001.
void FlatExtToDouble(void const* src, double* value);

// Formats *value with "%.*E" (exponential nonzero) or "%.*f" into buffer,
// writing at most bufSize bytes including the terminating NUL. Returns the
// length of the full text, as snprintf does.
int32_t DoubleToText(char* buffer, size_t bufSize, int32_t precision,
                     double const* value, int32_t exponential);

// "inf", "-inf" and "nan" (any letter case, whole text) give +inf, -inf and
// the engine's NaN; any other text is read with sscanf "%lf", and 0 is stored
// when that reads nothing.
void TextToDouble(char const* text, double* value);

}  // extern "C"

namespace zb::numeric {

// The values of the engine's special-value globals, for routines that must
// not depend on start-up order: DNaN and ENaN are 7FFFFFFF 00000000, the
// single NaN is that value rounded to single.
inline constexpr double kDoubleNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFF00000000});
inline constexpr float kSingleNaN = std::bit_cast<float>(uint32_t{0x7FFFFFF8});

template <class T>
struct FloatBits;

template <>
struct FloatBits<float> {
    using Word = uint32_t;
    static constexpr int kFractionBits = 23;
    static constexpr Word kExponentMask = 0x7F800000u;
};

template <>
struct FloatBits<double> {
    using Word = uint64_t;
    static constexpr int kFractionBits = 52;
    static constexpr Word kExponentMask = 0x7FF0000000000000ull;
};

// ClassifyFloatNumber for a value already in a register.
template <class T>
constexpr int32_t ClassifyFloat(T value) {
    using B = FloatBits<T>;
    auto const bits = std::bit_cast<typename B::Word>(value);
    if ((bits & B::kExponentMask) != B::kExponentMask) {
        return kFloatOrdinary;
    }
    constexpr typename B::Word kFractionMask = (typename B::Word(1) << B::kFractionBits) - 1;
    if ((bits & kFractionMask) != 0) {
        return kFloatNaN;
    }
    return (bits >> (sizeof(T) * 8 - 1)) ? kFloatNegInf : kFloatPosInf;
}

}  // namespace zb::numeric
