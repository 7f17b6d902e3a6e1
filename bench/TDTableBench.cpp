// Building the built-in type table at start-up, beside reading its data
// file alone, in one run: the parse-only benchmark runs first and the full
// one reports "parse_share", the share of its wall time the reading takes,
// on which the choice between reading at start-up and generating builder
// code is made.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/builtin/TDNotationReader.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/builtin/TDTableDataText.h"

namespace {

double s_parseNanos = 0;

double Nanos(std::chrono::steady_clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void BM_ReadTDTableData(benchmark::State& state) {
    EnsureMemoryManager();
    std::vector<TDNotationSection> sections;
    TDNotationError error;
    bool ok = false;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Keep(ok, ReadTDNotationSections(TDTableDataText(), &sections, &error));
    }
    s_parseNanos = Nanos(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
    Expect(state, ok && !sections.empty(), "the type data file was not read");
    state.counters["ns_per_iter"] = s_parseNanos;
}
BENCHMARK(BM_ReadTDTableData);

void BM_InitTDTable(benchmark::State& state) {
    EnsureMemoryManager();
    RegisterTypeDescFamilies();
    // A table that cannot be built is not timed.
    MgErr err = InitTDTable();
    bool const built = err == mgNoErr && IsTDTableAllocated();
    DisposeTDTable();
    if (!ExpectNoErr(state, err, "InitTDTable") || !Expect(state, built, "the type table is not allocated"))
        return;
    std::chrono::steady_clock::duration building{};
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        Keep(err, InitTDTable());
        building += std::chrono::steady_clock::now() - start;
        DisposeTDTable();
    }
    ExpectNoErr(state, err, "InitTDTable");
    // Disposal runs inside the loop but outside the figure.
    double const nanos = Nanos(building) / static_cast<double>(state.iterations());
    state.counters["ns_per_iter"] = nanos;
    if (s_parseNanos > 0)
        state.counters["parse_share"] = s_parseNanos / nanos;
}
BENCHMARK(BM_InitTDTable);

}  // namespace
