/*
 * Converts, adds, negates, shifts and orders fixed-point values held as two 64-bit words, and
 * orders floating-point values in memory. A double enters as its magnitude, is put in place by
 * Shift and takes its sign last through Negate; on the way out Negate comes first and the words
 * are summed after. The sums and shifts run on unsigned words, so they wrap instead of overflowing
 * a signed integer.
 */
#include "data/core/FixedPoint128.h"

#include <bit>
#include <limits>

#include "manager/numeric/FloatClassify.h"

namespace {

constexpr uint32_t kExponentAllOnes = 0x7FF;
// The biased exponent at which a value reaches 2^63.
constexpr uint32_t kSaturatingExponent = 1023 + 63;
// The shift that puts a mantissa with its implicit bit at 2^64 times its value.
constexpr int32_t kMantissaShiftBase = 1023 + 52 - 64;
constexpr uint64_t kMantissaMask = (uint64_t{1} << 52) - 1;

FixedPoint128 Saturated(bool negative) {
    return negative ? FixedPoint128(std::numeric_limits<int64_t>::min(), 0)
                    : FixedPoint128(std::numeric_limits<int64_t>::max(), ~uint64_t{0});
}

// The unsigned words of a non-negative value, scaled from the lowest upward.
double UnsignedToDouble(uint64_t hi, uint64_t lo) {
    constexpr double kScale0 = 0x1p-64;
    constexpr double kScale32 = 0x1p-32;
    constexpr double kScale64 = 1.0;
    constexpr double kScale96 = 0x1p32;
    double r = static_cast<double>(static_cast<uint32_t>(lo)) * kScale0;
    r += static_cast<double>(static_cast<uint32_t>(lo >> 32)) * kScale32;
    r += static_cast<double>(static_cast<uint32_t>(hi)) * kScale64;
    r += static_cast<double>(static_cast<uint32_t>(hi >> 32)) * kScale96;
    return r;
}

int32_t Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

template <class Float>
int32_t CompareClassified(void const* a, void const* b, int32_t code) {
    int32_t const ca = ClassifyFloatNumber(a, code);
    int32_t const cb = ClassifyFloatNumber(b, code);
    if (ca == kFloatNaN || cb == kFloatNaN)
        return ca - cb;
    // Equal infinities subtract to NaN, for which Sign returns 0, so they compare equal; opposite
    // ones leave an infinity of the right sign.
    Float const diff = *static_cast<Float const*>(a) - *static_cast<Float const*>(b);
    return Sign(static_cast<double>(diff));
}

}  // namespace

tFixedPoint128<64u, true>::tFixedPoint128(double v) {
    auto const bits = std::bit_cast<uint64_t>(v);
    bool const negative = (bits >> 63) != 0;
    auto const exponent = static_cast<uint32_t>((bits >> 52) & kExponentAllOnes);
    // Exponent 1086 starts at magnitude 2^63, so -2^63 itself comes this way too and is still
    // exact, as {min, 0}.
    if (exponent == kExponentAllOnes || exponent >= kSaturatingExponent) {
        *this = Saturated(negative);
        return;
    }
    // The implicit bit is set even for zero and subnormals; their exponent 0 asks for a right
    // shift of 1011, which clears it again.
    m_data = {0, (bits & kMantissaMask) | (kMantissaMask + 1)};
    // For 1.0 the shift is 1011 - 1023 = -12, moving bit 52 to bit 64, the integer 1. Low bits
    // fall off before the sign is applied, hence the truncation toward zero.
    Shift(kMantissaShiftBase - static_cast<int32_t>(exponent), false);
    if (negative)
        Negate();
}

uint32_t tFixedPoint128<64u, true>::Word(int32_t i) const {
    auto const hi = static_cast<uint64_t>(m_data.integer);
    switch (i) {
        case 0: return static_cast<uint32_t>(hi >> 32);
        case 1: return static_cast<uint32_t>(hi);
        case 2: return static_cast<uint32_t>(m_data.fraction >> 32);
        case 3: return static_cast<uint32_t>(m_data.fraction);
        default: return 0;
    }
}

FixedPoint128 tFixedPoint128<64u, true>::FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    return FixedPoint128(static_cast<int64_t>((uint64_t{w0} << 32) | w1), (uint64_t{w2} << 32) | w3);
}

tFixedPoint128<64u, true>::operator double() const {
    if (m_data.integer < 0) {
        FixedPoint128 magnitude = *this;
        // The lowest value negates to itself, but its integer word read as unsigned is 2^63, the
        // right magnitude.
        magnitude.Negate();
        return -UnsignedToDouble(static_cast<uint64_t>(magnitude.m_data.integer), magnitude.m_data.fraction);
    }
    return UnsignedToDouble(static_cast<uint64_t>(m_data.integer), m_data.fraction);
}

FixedPoint128& tFixedPoint128<64u, true>::operator+=(FixedPoint128 const& b) {
    uint64_t const lo = m_data.fraction + b.m_data.fraction;
    // A wrapped sum is below either addend: 0.5 + 0.5 adds 2^63 twice, leaves 0 and carries 1. The
    // carry is taken before the fraction is stored, so b may be this same object.
    uint64_t const carry = lo < b.m_data.fraction ? 1 : 0;
    m_data.fraction = lo;
    m_data.integer = static_cast<int64_t>(static_cast<uint64_t>(m_data.integer) +
                                          static_cast<uint64_t>(b.m_data.integer) + carry);
    return *this;
}

bool tFixedPoint128<64u, true>::operator<(FixedPoint128 const& b) const {
    if (m_data.integer != b.m_data.integer)
        return m_data.integer < b.m_data.integer;
    // The fraction counts upward from the integer part for negative values too (-1.5 is {-2,
    // 2^63}), so an unsigned comparison serves both signs.
    return m_data.fraction < b.m_data.fraction;
}

void tFixedPoint128<64u, true>::Negate() {
    uint64_t const lo = ~m_data.fraction + 1;
    uint64_t hi = ~static_cast<uint64_t>(m_data.integer);
    // The added 1 reaches the high word only from a zero fraction: {1, 0} becomes {-1, 0}, while
    // {1, 2^63} becomes {-2, 2^63}.
    if (lo == 0)
        ++hi;
    m_data = {static_cast<int64_t>(hi), lo};
}

void tFixedPoint128<64u, true>::Shift(int32_t n, bool arithmetic) {
    // The branches below rely on this: with k = 0 they would shift a word by 64, which is
    // undefined.
    if (n == 0)
        return;
    uint64_t hi = static_cast<uint64_t>(m_data.integer);
    uint64_t lo = m_data.fraction;
    uint64_t const fill = arithmetic && m_data.integer < 0 ? ~uint64_t{0} : 0;
    // Tested before n is negated, so that -n cannot overflow for the lowest int32_t.
    if (n < -127) {
        hi = lo = 0;
    } else if (n >= 128) {
        hi = lo = fill;
    } else if (n < 0) {
        auto const k = static_cast<uint32_t>(-n);
        if (k >= 64) {
            hi = lo << (k - 64);
            lo = 0;
        } else {
            hi = (hi << k) | (lo >> (64 - k));
            lo <<= k;
        }
    } else {
        auto const k = static_cast<uint32_t>(n);
        if (k >= 64) {
            // At k = 64 the fill would be shifted by 64, so the high word moves down alone.
            lo = k == 64 ? hi : (hi >> (k - 64)) | (fill << (128 - k));
            hi = fill;
        } else {
            lo = (lo >> k) | (hi << (64 - k));
            hi = (hi >> k) | (fill << (64 - k));
        }
    }
    m_data = {static_cast<int64_t>(hi), lo};
}

int32_t CompareFloat32(void const* a, void const* b, int32_t code) {
    return CompareClassified<float>(a, b, code);
}

int32_t CompareFloat64(void const* a, void const* b, int32_t code) {
    return CompareClassified<double>(a, b, code);
}

int32_t CompareExtOrder(double const* a, double const* b) {
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int32_t CompareFloatExt(void const* a, void const* b, int32_t code) {
    int32_t const ca = ClassifyFloatNumber(a, code);
    int32_t const cb = ClassifyFloatNumber(b, code);
    if (ca == kFloatNaN || cb == kFloatNaN)
        return ca - cb;
    return CompareExtOrder(static_cast<double const*>(a), static_cast<double const*>(b));
}
