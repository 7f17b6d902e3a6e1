// Converting 1M values one by one through TDR::CopyDataConvert, Int32 into
// Float64 and Float64 into Int32 (saturating), beside a plain static_cast
// loop (with explicit saturation for the second): the per-element dispatch
// cost that array conversions pay. Each engine benchmark reports
// "vs_plain", its time per iteration divided by that of the plain one run
// just before it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "BenchSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

constexpr int32_t kValues = 1 << 20;

// Integers spread over the Int32 range, and doubles over and a little
// beyond it.
template <class Value>
std::vector<Value> const& Sources() {
    static std::vector<Value> const s_values = [] {
        std::vector<Value> v(kValues);
        for (int32_t i = 0; i < kValues; ++i) {
            if constexpr (std::is_integral_v<Value>)
                v[static_cast<size_t>(i)] = static_cast<Value>(static_cast<uint32_t>(i) * 2654435761u);
            else
                v[static_cast<size_t>(i)] = (i - kValues / 2) * 4099.5;
        }
        return v;
    }();
    return s_values;
}

int32_t SaturatedInt32(double d) {
    if (std::isnan(d) || d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(std::nearbyint(d));
}

// The plain loop's figure: Int32 into Float64 at 0, the other way at 1.
double s_plainNanos[2] = {};

template <class From, class To>
void PlainCasts(std::vector<From> const& in, std::vector<To>& out) {
    for (int32_t i = 0; i < kValues; ++i) {
        auto const k = static_cast<size_t>(i);
        if constexpr (std::is_integral_v<To>)
            out[k] = SaturatedInt32(in[k]);
        else
            out[k] = static_cast<To>(in[k]);
    }
}

template <class From, class To>
void BM_PlainCast(benchmark::State& state) {
    std::vector<From> const& in = Sources<From>();
    std::vector<To> out(kValues);
    double const nanos = NsPerIteration(state, [&] {
        PlainCasts(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    s_plainNanos[std::is_integral_v<To>] = nanos;
    ReportVsPlain(state, nanos, 0, kValues);
}

template <class From, class To, class FromHandle, class ToHandle>
void BM_CopyDataConvert(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<From> const& in = Sources<From>();
    std::vector<To> out(kValues);
    FromHandle const src;
    ToHandle const dst;
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        for (int32_t i = 0; i < kValues; ++i) {
            auto const k = static_cast<size_t>(i);
            if (MgErr const e = src.CopyDataConvert(dst, &in[k], &out[k], 0))
                err = e;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    std::vector<To> expected(kValues);
    PlainCasts(in, expected);
    if (ExpectNoErr(state, err, "CopyDataConvert"))
        Expect(state, out == expected, "CopyDataConvert did not give the plain loop's values");
    ReportVsPlain(state, nanos, s_plainNanos[std::is_integral_v<To>], kValues);
}

BENCHMARK(BM_PlainCast<int32_t, double>)->Name("BM_PlainCastInt32ToFloat64")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataConvert<int32_t, double, TDRInt32, TDRFloat64>)
    ->Name("BM_CopyDataConvertInt32ToFloat64")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCast<double, int32_t>)->Name("BM_PlainCastFloat64ToInt32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDataConvert<double, int32_t, TDRFloat64, TDRInt32>)
    ->Name("BM_CopyDataConvertFloat64ToInt32")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
