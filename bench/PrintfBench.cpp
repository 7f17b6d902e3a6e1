// The engine's SPrintf beside snprintf and std::to_chars on the same values. Run with
// --benchmark_filter=Printf; compare each BM_SPrintf_* with its BM_snprintf_* line.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <ctime>

#include "manager/format/PrintfEntry.h"

namespace {

auto const* U(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

void BM_SPrintf_Int(benchmark::State& state) {
    unsigned char out[64];
    int32_t v = 123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SPrintf(out, U("%d"), v++));
    }
}
void BM_snprintf_Int(benchmark::State& state) {
    char out[64];
    int v = 123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%d", v++));
    }
}
void BM_to_chars_Int(benchmark::State& state) {
    char out[64];
    int v = 123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, v++).ptr);
    }
}

void BM_SPrintf_Fixed3(benchmark::State& state) {
    unsigned char out[64];
    double v = 3.14159;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SPrintf(out, U("%.3f"), v));
        v += 0.001;
    }
}
void BM_snprintf_Fixed3(benchmark::State& state) {
    char out[64];
    double v = 3.14159;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.3f", v));
        v += 0.001;
    }
}
void BM_to_chars_Fixed3(benchmark::State& state) {
    char out[64];
    double v = 3.14159;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, v, std::chars_format::fixed, 3).ptr);
        v += 0.001;
    }
}

void BM_SPrintf_String(benchmark::State& state) {
    unsigned char out[64];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SPrintf(out, U("%s"), text));
    }
}
void BM_snprintf_String(benchmark::State& state) {
    char out[64];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%s", text));
    }
}

void BM_SPrintf_Mixed(benchmark::State& state) {
    unsigned char out[128];
    int32_t v = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SPrintf(out, U("item %5d: %-8s = %.2f (%x)"), v, "name", 2.5, v));
        ++v;
    }
}
void BM_snprintf_Mixed(benchmark::State& state) {
    char out[128];
    int v = 42;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "item %5d: %-8s = %.2f (%X)", v, "name", 2.5, v));
        ++v;
    }
}

// Processor nanoseconds per call of f over n calls (processor time, so that a busy machine
// that takes the processor away does not count).
template <typename F>
double NsPerCall(F&& f, int n) {
    std::clock_t const start = std::clock();
    for (int i = 0; i < n; ++i)
        f(i);
    return double(std::clock() - start) * 1e9 / CLOCKS_PER_SEC / n;
}

// One run with the ratio SPrintf / snprintf for each format (below 1: the engine is faster).
void BM_PrintfRatios(benchmark::State& state) {
    constexpr int kCalls = 200000;
    unsigned char out[128];
    char cout_[128];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    for (auto _ : state) {
        double const d = NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("%d"), i)); }, kCalls) /
                         NsPerCall([&](int i) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%d", i)); }, kCalls);
        double const f =
            NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("%.3f"), i * 0.001)); }, kCalls) /
            NsPerCall([&](int i) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%.3f", i * 0.001)); }, kCalls);
        double const s = NsPerCall([&](int) { benchmark::DoNotOptimize(SPrintf(out, U("%s"), text)); }, kCalls) /
                         NsPerCall([&](int) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%s", text)); }, kCalls);
        double const m =
            NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("item %5d: %-8s = %.2f (%x)"), i, "name", 2.5, i)); },
                      kCalls) /
            NsPerCall([&](int i) {
                benchmark::DoNotOptimize(std::snprintf(cout_, 128, "item %5d: %-8s = %.2f (%X)", i, "name", 2.5, i));
            }, kCalls);
        state.counters["ratio_d"] = d;
        state.counters["ratio_3f"] = f;
        state.counters["ratio_s"] = s;
        state.counters["ratio_mixed"] = m;
    }
}

}  // namespace

BENCHMARK(BM_PrintfRatios)->Iterations(3);
BENCHMARK(BM_SPrintf_Int);
BENCHMARK(BM_snprintf_Int);
BENCHMARK(BM_to_chars_Int);
BENCHMARK(BM_SPrintf_Fixed3);
BENCHMARK(BM_snprintf_Fixed3);
BENCHMARK(BM_to_chars_Fixed3);
BENCHMARK(BM_SPrintf_String);
BENCHMARK(BM_snprintf_String);
BENCHMARK(BM_SPrintf_Mixed);
BENCHMARK(BM_snprintf_Mixed);
