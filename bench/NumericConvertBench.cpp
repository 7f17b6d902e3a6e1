// Converting an array of 1M values through TDR::CopyDataConvert, Int32 into
// Float64 and Float64 into Int32 (saturating), beside a plain static_cast
// loop (with explicit saturation for the second). Each engine benchmark
// reports "vs_plain", its median time divided by that of the plain loop
// run in the batches between its own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "BenchSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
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
    ReportVsPlain(state, nanos, 0, kValues);
}

// A variable array handle of the values.
template <class Value>
DSHandle ArrayHandle(TDR const& elt, std::vector<Value> const& values) {
    DSHandle h = nullptr;
    auto const n = static_cast<int32_t>(values.size());
    TDRArray(1, elt).SetArraySize(&h, n);
    if (h) {
        std::memcpy(*h, &n, sizeof n);
        std::memcpy(*h + elt.AlignDatumCore(4, 0), values.data(), values.size() * sizeof(Value));
    }
    return h;
}

// The array of kValues converted in one CopyDataConvert, in alternating
// batches with the plain loop; "vs_plain" is the ratio of their medians.
template <class From, class To, class FromHandle, class ToHandle>
void BM_CopyDataConvert(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    std::vector<From> const& in = Sources<From>();
    std::vector<To> plain(kValues);
    FromHandle const srcElt;
    ToHandle const dstElt;
    TDRArray const srcType(1, srcElt);
    TDRArray const dstType(1, dstElt);
    DSHandle src = ArrayHandle(srcElt, in);
    DSHandle dst = nullptr;
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1,
        [&] {
            if (MgErr const e = srcType.CopyDataConvert(dstType, &src, &dst, 0))
                err = e;
            benchmark::DoNotOptimize(*dst);
            benchmark::ClobberMemory();
        },
        [&] {
            PlainCasts(in, plain);
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        });
    std::vector<To> out(kValues);
    if (dst)
        std::memcpy(out.data(), *dst + dstElt.AlignDatumCore(4, 0), out.size() * sizeof(To));
    if (ExpectNoErr(state, err, "CopyDataConvert"))
        Expect(state, dst && out == plain, "CopyDataConvert did not give the plain loop's values");
    srcType.DeflateData(&src, 1);
    dstType.DeflateData(&dst, 1);
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kValues);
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
