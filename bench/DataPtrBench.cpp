// Typed data pointers and measurement-data conversion beside plain loops over
// the same memory: a walk with ZBDataPtrIterator over 1,000,000 Float64
// samples, GetNumericArray of them into a double buffer, and
// CopyConvertMeasureData of a 100,000-sample Int16 waveform into a Float64
// waveform against a hand-written conversion loop, each in batches
// alternating with its plain loop. Each reports "vs_plain", the ratio of the
// medians of its batches to those of its plain loop.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTRegistry.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/numeric/TDNumeric.h"

namespace {

constexpr int32_t kSamples = 1000000;
constexpr int32_t kWaveSamples = 100000;

// False, with the run failed, when the measurement classes cannot be had.
bool SetUp(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    return ExpectNoErr(state, InitMDTClasses(), "InitMDTClasses");
}

// The sum of the samples i * 0.5, exact in a double.
constexpr double kSamplesSum = 0.25 * kSamples * (kSamples - 1.0);

// A Float64 array handle of n samples.
struct Samples {
    explicit Samples(int32_t n) : type(TDRArray(1, TDRFloat64())), p(type, &h) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = i * 0.5;
        p.SetNumericArray(kNumDouble, v.data(), n);
    }
    ~Samples() { p.DeflateData(); }
    TDR type;
    DSHandle h = nullptr;
    ZBDataPtr p;
};

void BM_PlainSumOfSamples(benchmark::State& state) {
    if (!SetUp(state))
        return;
    Samples s(kSamples);
    double const* const first = reinterpret_cast<double const*>(s.p.ArrayEltPtr().Data());
    double sum = 0;
    double const nanos = NsPerIteration(state, [&] {
        sum = 0;
        for (int32_t i = 0; i < kSamples; ++i)
            sum += first[i];
        benchmark::DoNotOptimize(std::as_const(sum));
    });
    Expect(state, sum == kSamplesSum, "the samples do not add up");
    ReportVsPlain(state, nanos, 0, kSamples);
}

void BM_IteratorWalk(benchmark::State& state) {
    if (!SetUp(state))
        return;
    Samples s(kSamples);
    double const* const first = reinterpret_cast<double const*>(s.p.ArrayEltPtr().Data());
    double sum = 0, plain = 0;
    CompareInBatches(
        state, 1,
        [&] {
            double total = 0;
            ZBDataPtrIterator it(s.p);
            for (int32_t i = 0; i < kSamples; ++i, it = it.Advance(1))
                total += it.Current().GetDBL();
            Keep(sum, total);
        },
        [&] {
            double total = 0;
            for (int32_t i = 0; i < kSamples; ++i)
                total += first[i];
            Keep(plain, total);
        });
    Expect(state, sum == kSamplesSum && plain == kSamplesSum, "the iterator did not walk the samples");
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// In alternating batches with the plain summing loop over the same samples.
void BM_GetNumericArrayIntoDoubles(benchmark::State& state) {
    if (!SetUp(state))
        return;
    Samples s(kSamples);
    double const* const first = reinterpret_cast<double const*>(s.p.ArrayEltPtr().Data());
    std::vector<double> out(kSamples);
    int32_t count = 0;
    double sum = 0;
    CompareInBatches(
        state, 1,
        [&] {
            count = 0;
            s.p.GetNumericArray(kNumDouble, out.data(), kSamples, &count);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            sum = 0;
            for (int32_t i = 0; i < kSamples; ++i)
                sum += first[i];
            benchmark::DoNotOptimize(std::as_const(sum));
        });
    Expect(state, count == kSamples && out.back() == (kSamples - 1) * 0.5,
           "GetNumericArray did not give the samples");
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// An Int16 waveform and a Float64 waveform of the registry's layouts.
struct Waveforms {
    Waveforms() : i16(NewDefaultDatum(MDTTDRFromFlavor(2))), f64(NewDefaultDatum(MDTTDRFromFlavor(3))) {
        std::vector<int16_t> v(kWaveSamples);
        for (int32_t i = 0; i < kWaveSamples; ++i)
            v[static_cast<size_t>(i)] = static_cast<int16_t>(i * 3);
        ZBDataPtrIterator(i16).Advance(2).Current().SetNumericArray(kNumInt16, v.data(), kWaveSamples);
    }
    ~Waveforms() {
        DisposeDefaultDatum(&i16);
        DisposeDefaultDatum(&f64);
    }
    ZBDataPtr i16;
    ZBDataPtr f64;
};

void BM_HandWrittenInt16ToFloat64(benchmark::State& state) {
    if (!SetUp(state))
        return;
    Waveforms w;
    ZBDataPtr const from = ZBDataPtrIterator(w.i16).Advance(2).Current();
    int16_t const* const src = reinterpret_cast<int16_t const*>(from.ArrayEltPtr().Data());
    std::vector<double> dst(kWaveSamples);
    double const nanos = NsPerIteration(state, [&] {
        for (int32_t i = 0; i < kWaveSamples; ++i)
            dst[static_cast<size_t>(i)] = src[i];
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });
    ReportVsPlain(state, nanos, 0, kWaveSamples);
}

// In alternating batches with the hand-written loop over the same samples.
void BM_CopyConvertMeasureData(benchmark::State& state) {
    if (!SetUp(state))
        return;
    Waveforms w;
    ZBDataPtr const from = ZBDataPtrIterator(w.i16).Advance(2).Current();
    int16_t const* const src = reinterpret_cast<int16_t const*>(from.ArrayEltPtr().Data());
    std::vector<double> dst(kWaveSamples);
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 1,
        [&] {
            if (MgErr const e = CopyConvertMeasureData(w.i16.Data(), w.f64.Data(), 2, 3, 0))
                err = e;
            benchmark::ClobberMemory();
        },
        [&] {
            for (int32_t i = 0; i < kWaveSamples; ++i)
                dst[static_cast<size_t>(i)] = src[i];
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        });
    if (ExpectNoErr(state, err, "CopyConvertMeasureData")) {
        std::vector<double> samples(kWaveSamples);
        int32_t count = 0;
        ZBDataPtrIterator(w.f64).Advance(2).Current().GetNumericArray(kNumDouble, samples.data(), kWaveSamples, &count);
        Expect(state, count == kWaveSamples && samples.back() == static_cast<int16_t>((kWaveSamples - 1) * 3),
               "CopyConvertMeasureData did not convert the samples");
    }
    CopyRatioAsVsPlain(state);
    state.SetItemsProcessed(state.iterations() * kWaveSamples);
}

BENCHMARK(BM_PlainSumOfSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IteratorWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetNumericArrayIntoDoubles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenInt16ToFloat64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyConvertMeasureData)->Unit(benchmark::kMicrosecond);

}  // namespace
