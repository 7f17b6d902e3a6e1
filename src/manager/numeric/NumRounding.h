// The engine's rounding of doubles, inline so that loops over many values
// inline it: to nearest with ties to even, and into the integer types with
// saturation (NaN gives the maximum). RndToNearest and its members and
// zb::mathsupport::rint are these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zb::numeric {

// x rounded to an integral value, halves to even; infinities and NaN pass.
inline double RoundHalfEven(double x) {
    if (x == HUGE_VAL || -x == HUGE_VAL)
        return x;
    double const f = std::floor(x);
    double const d = x - f;
    if (d > 0.5)
        return f + 1;
    // A tie goes to the even one of f and f + 1 (halving f is exact).
    if (d == 0.5)
        return std::floor(f * 0.5) * 2 == f ? f : f + 1;
    return f;
}

inline int32_t RoundToI32(double x) {
    if (x != x || x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(RoundHalfEven(x));
}

inline uint32_t RoundToU32(double x) {
    if (x != x || x >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    if (x < 0)
        return 0;
    return uint32_t(RoundHalfEven(x));
}

inline int64_t RoundToI64(double x) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (x != x || x >= kTwo63)
        return std::numeric_limits<int64_t>::max();
    if (x <= -kTwo63)
        return std::numeric_limits<int64_t>::min();
    return int64_t(RoundHalfEven(x));
}

inline uint64_t RoundToU64(double x) {
    constexpr double kTwo64 = 18446744073709551616.0;
    if (x != x || x >= kTwo64)
        return std::numeric_limits<uint64_t>::max();
    if (x < 0)
        return 0;
    return uint64_t(RoundHalfEven(x));
}

}  // namespace zb::numeric
