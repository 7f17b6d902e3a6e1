// The engine's SPrintf beside snprintf and std::to_chars on the same values. Run with
// --benchmark_filter=Printf; compare each BM_SPrintf_* with its BM_snprintf_* line.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "BenchSupport.h"
#include "manager/format/PrintfEntry.h"

namespace {

auto const* U(char const* s) { return reinterpret_cast<unsigned char const*>(s); }

char const* Text(unsigned char const* s) { return reinterpret_cast<char const*>(s); }

// Fails the run unless the text written is what snprintf makes of the format
// and the values.
template <typename... Values>
void ExpectText(benchmark::State& state, std::string_view written, char const* format, Values... values) {
    char expected[128];
    int const n = std::snprintf(expected, sizeof expected, format, values...);
    bool const same = n >= 0 && written == std::string_view(expected, static_cast<size_t>(n));
    Expect(state, same, "the text is not snprintf's");
}

void BM_SPrintf_Int(benchmark::State& state) {
    unsigned char out[64];
    int32_t v = 123456;
    int32_t length = 0;
    for (auto _ : state) {
        Keep(length, SPrintf(out, U("%d"), v++));
    }
    ExpectText(state, std::string_view(Text(out), static_cast<size_t>(length)), "%d", v - 1);
}
void BM_snprintf_Int(benchmark::State& state) {
    char out[64];
    int v = 123456;
    int length = 0;
    for (auto _ : state) {
        Keep(length, std::snprintf(out, sizeof out, "%d", v++));
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(length)), "%d", v - 1);
}
void BM_to_chars_Int(benchmark::State& state) {
    char out[64];
    int v = 123456;
    char* end = out;
    for (auto _ : state) {
        Keep(end, std::to_chars(out, out + sizeof out, v++).ptr);
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(end - out)), "%d", v - 1);
}

void BM_SPrintf_Fixed3(benchmark::State& state) {
    unsigned char out[64];
    double v = 3.14159, last = v;
    int32_t length = 0;
    for (auto _ : state) {
        Keep(length, SPrintf(out, U("%.3f"), v));
        last = v;
        v += 0.001;
    }
    ExpectText(state, std::string_view(Text(out), static_cast<size_t>(length)), "%.3f", last);
}
void BM_snprintf_Fixed3(benchmark::State& state) {
    char out[64];
    double v = 3.14159, last = v;
    int length = 0;
    for (auto _ : state) {
        Keep(length, std::snprintf(out, sizeof out, "%.3f", v));
        last = v;
        v += 0.001;
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(length)), "%.3f", last);
}
void BM_to_chars_Fixed3(benchmark::State& state) {
    char out[64];
    double v = 3.14159, last = v;
    char* end = out;
    for (auto _ : state) {
        Keep(end, std::to_chars(out, out + sizeof out, v, std::chars_format::fixed, 3).ptr);
        last = v;
        v += 0.001;
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(end - out)), "%.3f", last);
}

void BM_SPrintf_String(benchmark::State& state) {
    unsigned char out[64];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    int32_t length = 0;
    for (auto _ : state) {
        Keep(length, SPrintf(out, U("%s"), text));
    }
    ExpectText(state, std::string_view(Text(out), static_cast<size_t>(length)), "%s", text);
}
void BM_snprintf_String(benchmark::State& state) {
    char out[64];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    int length = 0;
    for (auto _ : state) {
        Keep(length, std::snprintf(out, sizeof out, "%s", text));
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(length)), "%s", text);
}

// The engine's %x is the C library's %X.
void BM_SPrintf_Mixed(benchmark::State& state) {
    unsigned char out[128];
    int32_t v = 42;
    int32_t length = 0;
    for (auto _ : state) {
        Keep(length, SPrintf(out, U("item %5d: %-8s = %.2f (%x)"), v, "name", 2.5, v));
        ++v;
    }
    ExpectText(state, std::string_view(Text(out), static_cast<size_t>(length)), "item %5d: %-8s = %.2f (%X)", v - 1,
               "name", 2.5, v - 1);
}
void BM_snprintf_Mixed(benchmark::State& state) {
    char out[128];
    int v = 42;
    int length = 0;
    for (auto _ : state) {
        Keep(length, std::snprintf(out, sizeof out, "item %5d: %-8s = %.2f (%X)", v, "name", 2.5, v));
        ++v;
    }
    ExpectText(state, std::string_view(out, static_cast<size_t>(length)), "item %5d: %-8s = %.2f (%X)", v - 1, "name",
               2.5, v - 1);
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

// One run with the ratio SPrintf / snprintf for each format (below 1: the engine is faster). After
// each pair both buffers hold the text of the last call, which must be the same.
void BM_PrintfRatios(benchmark::State& state) {
    constexpr int kCalls = 200000;
    unsigned char out[128];
    char cout_[128];
    char const* text = "a short text";
    benchmark::DoNotOptimize(text);
    auto const expectSame = [&](char const* what) { Expect(state, std::strcmp(Text(out), cout_) == 0, what); };
    for (auto _ : state) {
        double const d = NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("%d"), i)); }, kCalls) /
                         NsPerCall([&](int i) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%d", i)); }, kCalls);
        expectSame("the texts of %d differ");
        double const f =
            NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("%.3f"), i * 0.001)); }, kCalls) /
            NsPerCall([&](int i) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%.3f", i * 0.001)); }, kCalls);
        expectSame("the texts of %.3f differ");
        double const s = NsPerCall([&](int) { benchmark::DoNotOptimize(SPrintf(out, U("%s"), text)); }, kCalls) /
                         NsPerCall([&](int) { benchmark::DoNotOptimize(std::snprintf(cout_, 128, "%s", text)); }, kCalls);
        expectSame("the texts of %s differ");
        double const m =
            NsPerCall([&](int i) { benchmark::DoNotOptimize(SPrintf(out, U("item %5d: %-8s = %.2f (%x)"), i, "name", 2.5, i)); },
                      kCalls) /
            NsPerCall([&](int i) {
                benchmark::DoNotOptimize(std::snprintf(cout_, 128, "item %5d: %-8s = %.2f (%X)", i, "name", 2.5, i));
            }, kCalls);
        expectSame("the mixed texts differ");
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
