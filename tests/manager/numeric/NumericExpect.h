// Expected floating-point results of table tests: exact bits, any NaN, or a
// value within a relative tolerance.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace numeric_test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kQNaN = std::numeric_limits<double>::quiet_NaN();

inline uint64_t Bits(double v) {
    return std::bit_cast<uint64_t>(v);
}
inline uint32_t Bits(float v) {
    return std::bit_cast<uint32_t>(v);
}
inline double FromBits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// The expected value is held as a double for float tests too; Matches narrows it to the tested
// type before comparing bits.
struct Expect {
    enum Kind { kExact, kAnyNaN, kNear };
    Kind kind;
    double value;
    double tolerance;
};

// Bit-exact: tells -0 from +0.
inline Expect Exactly(double v) {
    return {Expect::kExact, v, 0};
}
inline Expect AnyNaN() {
    return {Expect::kAnyNaN, 0, 0};
}
// The tolerance scales with the larger of 1 and |v|, so it is relative above 1 and absolute below:
// Near(1000) admits an error of 1e-9, Near(0.5) one of 1e-12.
inline Expect Near(double v, double relative = 1e-12) {
    return {Expect::kNear, v, relative};
}

template <class T>
::testing::AssertionResult Matches(T actual, Expect e) {
    double const a = actual;
    bool ok = false;
    switch (e.kind) {
    // An expected NaN accepts a NaN of any payload here; tests that care about the payload compare
    // Bits themselves.
    case Expect::kExact:
        ok = std::isnan(e.value) ? std::isnan(a)
                                 : Bits(T(e.value)) == Bits(actual);
        break;
    case Expect::kAnyNaN:
        ok = std::isnan(a);
        break;
    case Expect::kNear:
        // A NaN result fails this comparison. An infinite expected value needs Exactly, because
        // inf - inf is NaN and would fail too.
        ok = std::fabs(a - e.value) <= e.tolerance * std::fmax(1.0, std::fabs(e.value));
        break;
    }
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << a << " (bits " << std::hex << Bits(actual)
                                         << "), expected " << e.value;
}

// Same value or both NaN with the same bits: for aliased-versus-separate runs.
template <class T>
bool SameBits(T a, T b) {
    return Bits(a) == Bits(b);
}

}  // namespace numeric_test
