// Signed 128-bit fixed point with 64 integer and 64 fraction bits: the value
// of every absolute time and of the t0 of waveforms. In memory it is the
// signed integer part then the unsigned fraction, each a native 64-bit word,
// exactly as ATime128 holds a time; flattened it is the integer part then the
// fraction, big-endian. The four 32-bit words, word 0 the most significant,
// are a view computed from the two parts, never the memory.
#pragma once

#include <cstdint>

namespace tFixedPoint128Types {

// The raw storage of a value.
struct i128DataUnion {
    int64_t integer;
    uint64_t fraction;
};

}  // namespace tFixedPoint128Types

template <unsigned IntegerBits, bool Signed>
class tFixedPoint128;

template <>
class tFixedPoint128<64u, true> {
public:
    constexpr tFixedPoint128() = default;
    constexpr tFixedPoint128(int64_t integer, uint64_t fraction) : m_data{integer, fraction} {}
    constexpr explicit tFixedPoint128(tFixedPoint128Types::i128DataUnion const& data) : m_data(data) {}
    explicit constexpr tFixedPoint128(int32_t v) : m_data{v, 0} {}
    // Truncated toward zero; infinities, NaN and magnitudes of 2^63 and more
    // saturate by the sign bit.
    explicit tFixedPoint128(double v);

    // Word i of the four-word view (0 the most significant); 0 out of range.
    uint32_t Word(int32_t i) const;
    static tFixedPoint128 FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);

    constexpr tFixedPoint128Types::i128DataUnion const& Data() const { return m_data; }
    constexpr int64_t Integer() const { return m_data.integer; }
    constexpr uint64_t Fraction() const { return m_data.fraction; }

    // Computed in double: the lowest bits of a time are lost.
    explicit operator double() const;
    tFixedPoint128& operator+=(tFixedPoint128 const& b);
    friend tFixedPoint128 operator+(tFixedPoint128 a, tFixedPoint128 const& b) { return a += b; }
    bool operator<(tFixedPoint128 const& b) const;
    bool operator==(tFixedPoint128 const& b) const {
        return m_data.integer == b.m_data.integer && m_data.fraction == b.m_data.fraction;
    }
    // Two's complement in place.
    void Negate();
    // n > 0 shifts right, n < 0 left; the fill entering from the left is the
    // sign when arithmetic is set.
    void Shift(int32_t n, bool arithmetic);

private:
    tFixedPoint128Types::i128DataUnion m_data{0, 0};
};

using FixedPoint128 = tFixedPoint128<64u, true>;

// Orderings of floating-point values, their classes first: -1, 0 or 1, or the class difference when a NaN is involved.
int32_t CompareFloat32(void const* a, void const* b, int32_t code);
int32_t CompareFloat64(void const* a, void const* b, int32_t code);
int32_t CompareFloatExt(void const* a, void const* b, int32_t code);
// -1 when a < b, 1 when a > b, else 0 (NaN on either side).
int32_t CompareExtOrder(double const* a, double const* b);
