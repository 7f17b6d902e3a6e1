// Numeric conversion of runs of values.

#include "manager/numeric/NumArrayConvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumRounding.h"
#include "manager/numeric/NumTypes.h"

namespace {

using namespace zb::numeric;

// The C++ type of each real numeric code; Extended is a double in memory.
template <int32_t Code> struct Native;
template <> struct Native<kNumInt8> { using T = int8_t; };
template <> struct Native<kNumInt16> { using T = int16_t; };
template <> struct Native<kNumInt32> { using T = int32_t; };
template <> struct Native<kNumInt64> { using T = int64_t; };
template <> struct Native<kNumUInt8> { using T = uint8_t; };
template <> struct Native<kNumUInt16> { using T = uint16_t; };
template <> struct Native<kNumUInt32> { using T = uint32_t; };
template <> struct Native<kNumUInt64> { using T = uint64_t; };
template <> struct Native<kNumSingle> { using T = float; };
template <> struct Native<kNumDouble> { using T = double; };
template <> struct Native<kNumExtended> { using T = double; };

// A value as a double, as ConvertNum reads it: a UInt64 at or above 2^63 is
// halved with its lowest bit kept as a sticky bit, so that it rounds once.
template <class F>
double ToReal(F v) {
    if constexpr (std::is_same_v<F, uint64_t>)
        return v < (uint64_t(1) << 63) ? double(int64_t(v)) : 2.0 * double(int64_t((v >> 1) | (v & 1)));
    else
        return double(v);
}

// A double into T as ConvertNum stores it: integers rounded and saturated.
template <class T>
T FromReal(double d) {
    if constexpr (std::is_same_v<T, int8_t>)
        return T(std::clamp(RoundToI32(d), -128, 127));
    else if constexpr (std::is_same_v<T, int16_t>)
        return T(std::clamp(RoundToI32(d), -32768, 32767));
    else if constexpr (std::is_same_v<T, int32_t>)
        return RoundToI32(d);
    else if constexpr (std::is_same_v<T, int64_t>)
        return RoundToI64(d);
    else if constexpr (std::is_same_v<T, uint8_t>)
        return T(std::clamp(RoundToI32(d), 0, 255));
    else if constexpr (std::is_same_v<T, uint16_t>)
        return T(std::clamp(RoundToI32(d), 0, 65535));
    else if constexpr (std::is_same_v<T, uint32_t>)
        return RoundToU32(d);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return RoundToU64(d);
    else
        return T(d);
}

// A Single through a double and back: itself, a signalling NaN made quiet,
// as the processor does it; spelt out, as a compiler may drop the round trip.
float SingleThroughDouble(float v) {
    constexpr uint32_t kQuietBit = 0x00400000;
    return v != v ? std::bit_cast<float>(std::bit_cast<uint32_t>(v) | kQuietBit) : v;
}

// Integers into integers keep their low bits; anything else passes through
// a double.
template <class F, class T>
T ConvertOne(F v) {
    if constexpr (std::is_integral_v<F> && std::is_integral_v<T>)
        return T(v);
    else if constexpr (std::is_same_v<F, float> && std::is_same_v<T, float>)
        return SingleThroughDouble(v);
    else
        return FromReal<T>(ToReal(v));
}

// Values go in blocks of a fixed count, which the compiler vectorises.
constexpr int32_t kBlock = 64;

template <class F, class T, int32_t N>
void ConvertBlock(unsigned char const* __restrict from, unsigned char* __restrict to) {
    for (int32_t i = 0; i < N; ++i) {
        F v;
        std::memcpy(&v, from + size_t(i) * sizeof(F), sizeof v);
        T const r = ConvertOne<F, T>(v);
        std::memcpy(to + size_t(i) * sizeof(T), &r, sizeof r);
    }
}

template <int32_t From, int32_t To>
void ConvertRun(void const* from, void* to, int32_t n) {
    using F = typename Native<From>::T;
    using T = typename Native<To>::T;
    auto const* f = static_cast<unsigned char const*>(from);
    auto* t = static_cast<unsigned char*>(to);
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        ConvertBlock<F, T, kBlock>(f + size_t(i) * sizeof(F), t + size_t(i) * sizeof(T));
    for (; i < n; ++i)
        ConvertBlock<F, T, 1>(f + size_t(i) * sizeof(F), t + size_t(i) * sizeof(T));
}

using RunProc = void (*)(void const*, void*, int32_t);

constexpr int32_t kFirstReal = kNumInt8;
constexpr int32_t kRealCodes = kNumExtended - kNumInt8 + 1;

template <int32_t From, size_t... To>
constexpr std::array<RunProc, kRealCodes> RowOf(std::index_sequence<To...>) {
    return {&ConvertRun<From, kFirstReal + int32_t(To)>...};
}

template <size_t... From>
constexpr std::array<std::array<RunProc, kRealCodes>, kRealCodes> TableOf(std::index_sequence<From...>) {
    return {RowOf<kFirstReal + int32_t(From)>(std::make_index_sequence<kRealCodes>())...};
}

// The loop of each pair of real codes, by source and destination code.
constexpr auto kRuns = TableOf(std::make_index_sequence<kRealCodes>());

template <size_t... Code>
constexpr std::array<size_t, kRealCodes> SizesOf(std::index_sequence<Code...>) {
    return {sizeof(typename Native<kFirstReal + int32_t(Code)>::T)...};
}

// The size of each real code's C++ type, by code: the stride of its loops.
constexpr auto kNativeSizes = SizesOf(std::make_index_sequence<kRealCodes>());

// The code of a real numeric type, or -1: complex, non-numeric and
// unassigned codes take the value-by-value path.
int32_t RealCode(int32_t type) {
    int32_t const low = type & 0xFF;
    int32_t const code = type & 0xF;
    if (low == 0 || low > 30 || code < kFirstReal || code > kNumExtended)
        return -1;
    return code;
}

bool Overlap(void const* a, size_t aBytes, void const* b, size_t bBytes) {
    auto const pa = reinterpret_cast<uintptr_t>(a);
    auto const pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

}  // namespace

extern "C" {

int32_t ConvertNumArray(int32_t fromType, void const* from, int32_t toType, void* to, int32_t n) {
    if (n <= 0)
        return 0;
    int32_t const f = RealCode(fromType);
    int32_t const t = RealCode(toType);
    size_t const fromSize = size_t(GetNumSize(fromType));
    size_t const toSize = size_t(GetNumSize(toType));
    auto const count = size_t(n);
    // Values of another size than their loop's (an extended size set
    // apart from a double's) go value by value at their own size.
    bool const native = f >= 0 && t >= 0 && fromSize == kNativeSizes[size_t(f - kFirstReal)] &&
                        toSize == kNativeSizes[size_t(t - kFirstReal)];
    if (!native || !from || !to || Overlap(from, fromSize * count, to, toSize * count)) {
        for (size_t i = 0; i < count; ++i)
            ConvertNum(fromType, from ? static_cast<unsigned char const*>(from) + i * fromSize : nullptr, toType,
                       to ? static_cast<unsigned char*>(to) + i * toSize : nullptr);
        return 0;
    }
    kRuns[size_t(f - kFirstReal)][size_t(t - kFirstReal)](from, to, n);
    return 0;
}

}  // extern "C"
