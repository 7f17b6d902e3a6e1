// Number text: NumToText of int32 and double values beside std::to_chars and
// snprintf, and TextToNum beside std::from_chars and strtod, on the same
// values; the doubles' NumToText beside snprintf and TextToNum beside strtod
// also in alternating batches. The last benchmark of this file reports the
// ratios as counters (engine time / reference time).

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/NumText.h"
#include "manager/format/TextNum.h"
#include "manager/numeric/NumTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Number of values in the integer, double and text sets. The loops index them from 0 to kCount -
// 1, and the timing divides by it, so the sets must keep this one length.
constexpr size_t kCount = 4096;
// Passed as the format for doubles. The checks compare the result with "%.6f" text, so it has to
// give six decimals.
constexpr int32_t kFixedSix = -6;
constexpr int32_t kSignedDecimal = 64;

// Nanoseconds per value under the name given to Run, and read by BM_NumTextRatios. The library may
// call a benchmark several times while it settles the iteration count; a later call overwrites the
// earlier figure, so the last one stays.
std::map<std::string, double>& Timings() {
    static std::map<std::string, double> s_timings;
    return s_timings;
}

std::vector<int32_t> const& Integers() {
    static std::vector<int32_t> const s_values = [] {
        std::vector<int32_t> v(kCount);
        // The fixed seed gives both sides of a comparison, and later runs, the same values.
        std::mt19937 rng(3);
        // The arithmetic shift by 0 to 30 bits spreads the magnitudes, so that short and long
        // texts both occur: a shift of 30 leaves a value from -2 to 1.
        for (int32_t& x : v)
            x = static_cast<int32_t>(rng()) >> (rng() % 31);
        return v;
    }();
    return s_values;
}

std::vector<double> const& Doubles() {
    static std::vector<double> const s_values = [] {
        std::vector<double> v(kCount);
        std::mt19937_64 rng(4);
        std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
        // The factor runs from 2^0 to 2^39, so a magnitude stays within 549755813888. With six
        // decimals the longest text is a sign, 12 digits, a point and 6 digits, 20 characters,
        // which fits the buffers used here.
        for (double& x : v)
            x = mantissa(rng) * double(uint64_t(1) << (rng() % 40));
        return v;
    }();
    return s_values;
}

// The texts of the values, as the readers get them.
std::vector<std::string> const& Texts(bool integers) {
    static std::vector<std::string> const s_ints = [] {
        std::vector<std::string> t;
        for (int32_t v : Integers())
            t.push_back(std::to_string(v));
        return t;
    }();
    static std::vector<std::string> const s_doubles = [] {
        std::vector<std::string> t;
        char buffer[64];
        for (double v : Doubles()) {
            // Rounding to six decimals loses digits, so reading the text back need not give the
            // element of Doubles() it came from.
            std::snprintf(buffer, sizeof buffer, "%.6f", v);
            t.emplace_back(buffer);
        }
        return t;
    }();
    return integers ? s_ints : s_doubles;
}

// Runs op over all values per iteration and records nanoseconds per value.
template <typename Op>
void Run(benchmark::State& state, char const* name, Op op) {
    // The benchmark's own timer is not readable from here, so the loop is timed a second time for
    // the ratios.
    auto const start = Clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i)
            op(i);
        // Makes the compiler assume that memory is read here, so the text written to g_out counts
        // as used.
        benchmark::ClobberMemory();
    }
    // Example: 10 iterations over 4096 values are 40960 conversions; if they take 409600 ns, 10 ns
    // per value is recorded. With no iterations nothing is recorded, which avoids a division by
    // zero.
    double const ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    double const values = double(state.iterations()) * double(kCount);
    if (values > 0)
        Timings()[name] = ns / values;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// Shared output of the writing operations. Each value overwrites the one before, so after a pass
// just the last text can be checked. It has no lock: the benchmarks here are registered without
// Threads and run on one thread.
char g_out[256];

// Fails the run unless the last value's text, of length bytes, is in g_out.
void ExpectText(benchmark::State& state, int64_t length, std::string const& expected) {
    // The range tests come first so that the string is never built from bytes outside g_out.
    // snprintf returns a negative number on error and the untruncated length when the text does
    // not fit. The length is needed because to_chars writes no terminator.
    bool const same = length >= 0 && length < int64_t(sizeof g_out) && std::string(g_out, size_t(length)) == expected;
    Expect(state, same, "the last value was not written as its text");
}

std::string IntegerText() {
    return std::to_string(Integers().back());
}
std::string const& DoubleText() {
    return Texts(false).back();
}

// Fails the run unless the last text was read (read set) as the value.
template <class Value>
void ExpectValue(benchmark::State& state, bool read, Value value, Value expected) {
    Expect(state, read && value == expected, "the last text was not read as its value");
}

void BM_NumToText_int32(benchmark::State& state) {
    int32_t length = 0;
    Run(state, "NumToText int32", [&length](size_t i) {
        Keep(length, NumToText(&Integers()[i], kNumInt32, kSignedDecimal, g_out, sizeof g_out));
    });
    ExpectText(state, length, IntegerText());
}

void BM_to_chars_int32(benchmark::State& state) {
    // Starting at g_out means length 0, which cannot match a number's text if nothing is written.
    // On failure to_chars returns the end of the buffer, a length of 256, which ExpectText
    // refuses.
    char* end = g_out;
    Run(state, "to_chars int32", [&end](size_t i) {
        Keep(end, std::to_chars(g_out, g_out + sizeof g_out, Integers()[i]).ptr);
    });
    ExpectText(state, end - g_out, IntegerText());
}

void BM_snprintf_int32(benchmark::State& state) {
    int length = 0;
    Run(state, "snprintf int32", [&length](size_t i) {
        Keep(length, std::snprintf(g_out, sizeof g_out, "%d", Integers()[i]));
    });
    ExpectText(state, length, IntegerText());
}

// The operations of the pairs timed in alternating batches as well.
auto NumToTextDouble(int32_t& length) {
    // The closure refers to the caller's length, which must outlive the run and is checked after
    // it.
    return [&length](size_t i) { Keep(length, NumToText(&Doubles()[i], kNumDouble, kFixedSix, g_out, sizeof g_out)); };
}
auto SnprintfDouble(int& length) {
    return [&length](size_t i) { Keep(length, std::snprintf(g_out, sizeof g_out, "%.6f", Doubles()[i])); };
}
auto TextToNumDouble(int32_t& read, double& v) {
    return [&read, &v](size_t i) {
        std::string const& t = Texts(false)[i];
        Keep(read, TextToNum(t.data(), int32_t(t.size()), kNumDouble, &v, kFixedSix));
        // The const view selects the overload that treats v as read but not as changed.
        benchmark::DoNotOptimize(std::as_const(v));
    };
}
auto StrtodDouble(double& v) {
    return [&v](size_t i) { Keep(v, std::strtod(Texts(false)[i].c_str(), nullptr)); };
}

void BM_NumToText_double(benchmark::State& state) {
    int32_t length = 0;
    Run(state, "NumToText double", NumToTextDouble(length));
    ExpectText(state, length, DoubleText());
}

void BM_to_chars_double(benchmark::State& state) {
    char* end = g_out;
    // Fixed notation with precision 6 matches "%.6f", so the same expected text serves.
    Run(state, "to_chars double", [&end](size_t i) {
        Keep(end, std::to_chars(g_out, g_out + sizeof g_out, Doubles()[i], std::chars_format::fixed, 6).ptr);
    });
    ExpectText(state, end - g_out, DoubleText());
}

void BM_snprintf_double(benchmark::State& state) {
    int length = 0;
    Run(state, "snprintf double", SnprintfDouble(length));
    ExpectText(state, length, DoubleText());
}

void BM_TextToNum_int32(benchmark::State& state) {
    int32_t read = 0, v = 0;
    Run(state, "TextToNum int32", [&](size_t i) {
        std::string const& t = Texts(true)[i];
        Keep(read, TextToNum(t.data(), int32_t(t.size()), kNumInt32, &v, kSignedDecimal));
        benchmark::DoNotOptimize(std::as_const(v));
    });
    ExpectValue(state, read == 1, v, Integers().back());
}

void BM_from_chars_int32(benchmark::State& state) {
    std::errc ec{};
    int32_t v = 0;
    Run(state, "from_chars int32", [&](size_t i) {
        std::string const& t = Texts(true)[i];
        Keep(ec, std::from_chars(t.data(), t.data() + t.size(), v).ec);
        benchmark::DoNotOptimize(std::as_const(v));
    });
    ExpectValue(state, ec == std::errc(), v, Integers().back());
}

void BM_strtol_int32(benchmark::State& state) {
    long v = 0;
    Run(state, "strtol int32", [&v](size_t i) { Keep(v, std::strtol(Texts(true)[i].c_str(), nullptr, 10)); });
    // strtol returns long, so the expected value is widened to let the template deduce one type.
    // There is no status to pass, hence true.
    ExpectValue(state, true, v, long{Integers().back()});
}

void BM_TextToNum_double(benchmark::State& state) {
    int32_t read = 0;
    double v = 0;
    Run(state, "TextToNum double", TextToNumDouble(read, v));
    // The expected value comes from the text, not from Doubles(): 0.1234567 is written as 0.123457
    // and must be read as that.
    ExpectValue(state, read == 1, v, std::strtod(DoubleText().c_str(), nullptr));
}

void BM_from_chars_double(benchmark::State& state) {
    std::errc ec{};
    double v = 0;
    Run(state, "from_chars double", [&](size_t i) {
        std::string const& t = Texts(false)[i];
        Keep(ec, std::from_chars(t.data(), t.data() + t.size(), v).ec);
        benchmark::DoNotOptimize(std::as_const(v));
    });
    ExpectValue(state, ec == std::errc(), v, std::strtod(DoubleText().c_str(), nullptr));
}

void BM_strtod_double(benchmark::State& state) {
    double v = 0;
    Run(state, "strtod double", StrtodDouble(v));
    ExpectValue(state, true, v, std::strtod(DoubleText().c_str(), nullptr));
}

// The median ratios of the pairs timed in alternating batches, by label.
std::map<std::string, double>& PairRatios() {
    static std::map<std::string, double> s_ratios;
    return s_ratios;
}

// A pass over all values of each side in alternating batches; the median
// ratio is kept under the label.
template <typename Engine, typename Reference>
void RunPair(benchmark::State& state, char const* label, Engine engine, Reference reference) {
    // Takes the operation by reference, so a pass does not copy the closure.
    auto pass = [](auto& op) {
        for (size_t i = 0; i < kCount; ++i)
            op(i);
        benchmark::ClobberMemory();
    };
    // A batch of one is enough, because one call already covers 4096 values.
    CompareInBatches(state, 1, [&] { pass(engine); }, [&] { pass(reference); });
    // Looked up with find, since indexing would add an empty counter when no ratio was reported.
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        PairRatios()[label] = ratio->second;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void BM_NumToTextDoubleVsSnprintf(benchmark::State& state) {
    int32_t length = 0;
    int theirs = 0;
    RunPair(state, "NumToText double/snprintf double", NumToTextDouble(length), SnprintfDouble(theirs));
    ExpectText(state, length, DoubleText());
}

void BM_TextToNumDoubleVsStrtod(benchmark::State& state) {
    int32_t read = 0;
    double v = 0, theirs = 0;
    RunPair(state, "TextToNum double/strtod double", TextToNumDouble(read, v), StrtodDouble(theirs));
    // The engine's value must equal both what strtod left in the timed passes and a fresh reading
    // of the last text.
    ExpectValue(state, read == 1 && v == theirs, v, std::strtod(DoubleText().c_str(), nullptr));
}

BENCHMARK(BM_NumToText_int32);
BENCHMARK(BM_to_chars_int32);
BENCHMARK(BM_snprintf_int32);
BENCHMARK(BM_NumToText_double);
BENCHMARK(BM_to_chars_double);
BENCHMARK(BM_snprintf_double);
BENCHMARK(BM_TextToNum_int32);
BENCHMARK(BM_from_chars_int32);
BENCHMARK(BM_strtol_int32);
BENCHMARK(BM_TextToNum_double);
BENCHMARK(BM_from_chars_double);
BENCHMARK(BM_strtod_double);
BENCHMARK(BM_NumToTextDoubleVsSnprintf);
BENCHMARK(BM_TextToNumDoubleVsStrtod);

// Engine time divided by reference time for every pair measured above; the
// pairs timed in alternating batches give their median ratio.
void BM_NumTextRatios(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Timings().size());
    // Both names must match the strings given to Run exactly; a name that differs just leaves its
    // counter out.
    struct Pair {
        char const* engine;
        char const* reference;
    };
    for (Pair const& p : {Pair{"NumToText int32", "to_chars int32"}, Pair{"NumToText int32", "snprintf int32"},
                          Pair{"NumToText double", "to_chars double"}, Pair{"TextToNum int32", "from_chars int32"},
                          Pair{"TextToNum int32", "strtol int32"}, Pair{"TextToNum double", "from_chars double"}}) {
        // A benchmark excluded by a filter has no entry, and its pairs are skipped. Example: 20 ns
        // against 40 ns gives 0.5, so a ratio below 1 means the engine is faster.
        auto const e = Timings().find(p.engine);
        auto const r = Timings().find(p.reference);
        if (e != Timings().end() && r != Timings().end() && r->second > 0)
            state.counters[std::string(p.engine) + "/" + p.reference] = e->second / r->second;
    }
    for (auto const& [label, ratio] : PairRatios())
        state.counters[label] = ratio;
}

// Registered last because it reads what the others stored, and benchmarks run in registration
// order by default. One iteration suffices, as nothing is timed here.
BENCHMARK(BM_NumTextRatios)->Iterations(1);

}  // namespace
