// String comparisons in alternating batches with memcmp of the same bytes,
// and the engine's sort against std::sort and, in alternating batches,
// qsort. The last benchmark of this file reports the ratios of the ones
// before it as counters (engine time / reference time).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per operation of each benchmark, by name and size.
std::map<std::string, double>& Timings() {
    static std::map<std::string, double> s_timings;
    return s_timings;
}

// The median ratios of the comparisons to memcmp, by label.
std::map<std::string, double>& CompareRatios() {
    static std::map<std::string, double> s_ratios;
    return s_ratios;
}

void Record(std::string const& name, benchmark::State& state, double totalNs, int64_t opsPerIteration = 1) {
    auto const ops = static_cast<double>(state.iterations()) * static_cast<double>(opsPerIteration);
    if (ops > 0)
        Timings()[name] = totalNs / ops;
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

// Two equal texts of n bytes: the comparison reads them whole.
struct TextPair {
    explicit TextPair(std::size_t n) : a(n, 0), b(n, 0) {
        EnsureMemoryManager();
        std::mt19937 rng(5);
        for (std::size_t i = 0; i < n; ++i)
            a[i] = b[i] = static_cast<unsigned char>('a' + rng() % 26);
        ha = MakeHandle();
        hb = MakeHandle();
    }
    ~TextPair() {
        DSDisposeHandle(reinterpret_cast<UHandle>(ha));
        DSDisposeHandle(reinterpret_cast<UHandle>(hb));
    }
    LStrHandle MakeHandle() const {
        auto h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(a.size() + 4)));
        (*h)->cnt = static_cast<int32_t>(a.size());
        std::memcpy((*h)->str, a.data(), a.size());
        return h;
    }
    std::vector<unsigned char> a;
    std::vector<unsigned char> b;
    LStrHandle ha;
    LStrHandle hb;
};

// Comparisons per batch: a short one takes a few nanoseconds.
constexpr int kCompareBatch = 256;

// The engine's comparison and memcmp of the same equal texts in alternating
// batches; the median ratio is kept under "name/memcmp" and the size.
template <typename Compare>
void RunCompare(benchmark::State& state, char const* name, Compare compare) {
    TextPair texts(static_cast<std::size_t>(state.range(0)));
    int32_t order = -1;
    int plain = -1;
    CompareInBatches(
        state, kCompareBatch, [&] { Keep(order, compare(texts)); },
        [&] {
            void const* a = texts.a.data();
            void const* b = texts.b.data();
            std::size_t n = texts.a.size();
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            benchmark::DoNotOptimize(n);
            Keep(plain, std::memcmp(a, b, n));
        });
    Expect(state, order == 0 && plain == 0, "the equal texts did not compare equal");
    auto const ratio = state.counters.find("ratio");
    int64_t const n = state.range(0);
    std::string const size = n % 1024 == 0 ? std::to_string(n / 1024) + "KB" : std::to_string(n) + "B";
    if (ratio != state.counters.end())
        CompareRatios()[std::string(name) + "/memcmp " + size] = ratio->second;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCompareBatch * n);
}

void BM_LHStrCmp(benchmark::State& state) {
    RunCompare(state, "LHStrCmp", [](TextPair& t) {
        LStrHandle a = t.ha;
        LStrHandle b = t.hb;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        return LHStrCmp(a, b);
    });
}

void BM_PtrLenStrCmp(benchmark::State& state) {
    RunCompare(state, "PtrLenStrCmp", [](TextPair& t) {
        void const* a = t.a.data();
        void const* b = t.b.data();
        auto n = static_cast<int32_t>(t.a.size());
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(n);
        return PtrLenStrCmp(a, n, b, n);
    });
}

BENCHMARK(BM_LHStrCmp)->Arg(16)->Arg(4096);
BENCHMARK(BM_PtrLenStrCmp)->Arg(16)->Arg(4096);

constexpr int32_t kSortCount = 1 << 20;

std::vector<int32_t> const& SortInput() {
    static std::vector<int32_t> const s_input = [] {
        std::vector<int32_t> v(kSortCount);
        std::mt19937 rng(9);
        for (int32_t& x : v)
            x = static_cast<int32_t>(rng());
        return v;
    }();
    return s_input;
}

int32_t CompareInt32(void const* a, void const* b) {
    int32_t const x = *static_cast<int32_t const*>(a);
    int32_t const y = *static_cast<int32_t const*>(b);
    return (x > y) - (x < y);
}

int CompareInt(void const* a, void const* b) { return CompareInt32(a, b); }

template <typename Sort>
void RunSort(benchmark::State& state, char const* name, Sort sort) {
    std::vector<int32_t> v;
    double ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        v = SortInput();
        state.ResumeTiming();
        auto const start = Clock::now();
        sort(v);
        ns += Since(start);
        benchmark::DoNotOptimize(v.data());
    }
    std::vector<int32_t> sorted = SortInput();
    std::sort(sorted.begin(), sorted.end());
    Expect(state, v == sorted, "not sorted");
    Record(name, state, ns);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSortCount);
}

void BM_QSort(benchmark::State& state) {
    RunSort(state, "QSort", [](std::vector<int32_t>& v) { QSort(v.data(), kSortCount, 4, CompareInt32); });
}

void BM_std_sort(benchmark::State& state) {
    RunSort(state, "std::sort", [](std::vector<int32_t>& v) { std::sort(v.begin(), v.end()); });
}

void BM_qsort(benchmark::State& state) {
    RunSort(state, "qsort", [](std::vector<int32_t>& v) { std::qsort(v.data(), v.size(), 4, CompareInt); });
}

// QSort and qsort of the same input in alternating batches, each batch one
// copy of the input sorted; the median ratio is kept under "QSort/qsort".
void BM_QSortVsQsort(benchmark::State& state) {
    std::vector<int32_t> mine, theirs;
    CompareInBatches(
        state, 1,
        [&mine] {
            mine = SortInput();
            QSort(mine.data(), kSortCount, 4, CompareInt32);
            benchmark::DoNotOptimize(mine.data());
        },
        [&theirs] {
            theirs = SortInput();
            std::qsort(theirs.data(), theirs.size(), 4, CompareInt);
            benchmark::DoNotOptimize(theirs.data());
        });
    std::vector<int32_t> sorted = SortInput();
    std::sort(sorted.begin(), sorted.end());
    Expect(state, mine == sorted && theirs == sorted, "not sorted");
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        CompareRatios()["QSort/qsort"] = ratio->second;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSortCount);
}

BENCHMARK(BM_QSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_std_sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_qsort)->Unit(benchmark::kMillisecond);
// Seven batches of each side, for a median of a sort that takes 0.1 s.
BENCHMARK(BM_QSortVsQsort)->Iterations(7)->Unit(benchmark::kMillisecond);

// Engine time divided by reference time for every pair measured above.
void BM_StringsRatios(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Timings().size());
    struct Pair {
        char const* label;
        char const* engine;
        char const* reference;
    };
    for (auto const& [label, ratio] : CompareRatios())
        state.counters[label] = ratio;
    for (Pair const& p : {Pair{"QSort/std::sort", "QSort", "std::sort"}}) {
        auto const e = Timings().find(p.engine);
        auto const r = Timings().find(p.reference);
        if (e != Timings().end() && r != Timings().end() && r->second > 0)
            state.counters[p.label] = e->second / r->second;
    }
}

BENCHMARK(BM_StringsRatios)->Iterations(1);

}  // namespace
