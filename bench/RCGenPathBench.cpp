// Library paths from the directory texts of driver registrations
// (BuildPathFromText) of 1 Ki components to the most a path holds: the cost per component
// stays flat as the text grows ("per_component" counter, nanoseconds).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "BenchSupport.h"
#include "manager/path/AutoPath.h"
#include "objmgr/generic/RCGenPaths.h"

namespace {

std::string TextOf(int64_t components) {
    std::string text;
    for (int64_t i = 0; i < components; ++i)
        text += "part/";
    return text;
}

void BM_BuildPathFromText(benchmark::State& state) {
    EnsureMemoryManager();
    std::string const text = TextOf(state.range(0));
    std::chrono::nanoseconds spent{0};
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        AutoPath path;
        MgErr const err = BuildPathFromText(path.Var(), nullptr, text.c_str(), "drv.so");
        spent += std::chrono::steady_clock::now() - start;
        if (!ExpectNoErr(state, err, "BuildPathFromText"))
            break;
    }
    state.counters["per_component"] =
        static_cast<double>(spent.count()) / static_cast<double>(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_BuildPathFromText)->Arg(1 << 10)->Arg(1 << 12)->Arg(1 << 14)->Arg(32766)->Unit(benchmark::kMicrosecond);
