// The entry of the benchmark binary: the services the engine's start-up
// installs, installed once before any benchmark runs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/services/EngineServices.h"
#include "editor/EngineGenCallbacks.h"

int main(int argc, char** argv) {
    InstallEngineServices();
    if (MgErr err = InstallEngineGenCallbacks()) {
        std::fprintf(stderr, "zb_bench: a callback slot could not be installed (%d)\n", static_cast<int>(err));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
