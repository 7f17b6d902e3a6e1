// The cost of entering the engine from outside: host threads reserve a
// clone of sub.vi of a VI library through a shared-library client, call it
// through its entry point and release it, beside the same doubling in C;
// and a call of a reserved sub.vi through the C interface, beside the same
// call of its proxy caller's data space made directly.
// The engine runs in this program, with the benchmarks on a host thread
// started once it is up; this program has its own main for that.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "app/services/EngineServices.h"
#include "editor/base/AppInfo.h"
#include "editor/clients/ZBClients.h"
#include "editor/events/ModuleEntry.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/entry/VIEntryPoint.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/refs/VIRefReservation.h"

namespace {

constexpr char kLibrary[] = "/c/vis/demo.zbl";
constexpr int32_t kSub = 0;
constexpr char kSubVI[] = "/c/vis/sub.vi";

CZBClient* gClient = nullptr;
// sub.vi opened and reserved through the C interface, and its table.
VIReference_t* gSubRef = nullptr;
VIParam* gSubParams = nullptr;
std::atomic<double> gPlainNanos{0.0};
int gArgc = 0;
char** gArgv = nullptr;
int gResult = 1;

// The value of terminal t in the parameter table of a reserved clone.
int32_t* TerminalValue(EPDSRecord const& record, int32_t t) {
    auto* const proxy = static_cast<DSHeader*>(record.dataSpace);
    ParamTableTerminal const* const terminal = proxy ? ParamTerminal(proxy, t) : nullptr;
    return terminal ? static_cast<int32_t*>(terminal->value) : nullptr;
}

// One call as a library's exported function makes it, the input and the
// output passing through the clone's parameter table; 0 when the output is
// exactly twice the input, also when other threads call at once.
MgErr CallSub(int32_t input, FirstErr& first) {
    EPDSRecord record{};
    int32_t slot = -1;
    MgErr err = ReserveEPDS(kSub, gClient, &record, &slot);
    first.Note("ReserveEPDS", err);
    if (err)
        return err;
    int32_t* const in = TerminalValue(record, 0);
    int32_t* const out = TerminalValue(record, 1);
    if (in && out) {
        *in = input;
        *out = 0;
        err = CallVIFromDll(kSub, gClient, &record);
        first.Note("CallVIFromDll", err);
        if (!err && *out != 2 * input)
            first.Note("the output of sub.vi", err = bogusError);
    } else {
        first.Note("the terminals of sub.vi", err = bogusError);
    }
    MgErr const released = ReleaseEPDS(kSub, gClient, &record, slot);
    first.Note("ReleaseEPDS", released);
    return err ? err : released;
}

void BM_DirectDouble(benchmark::State& state) {
    int32_t input = 1;
    int32_t output = 0;
    double const nanos = NsPerIteration(state, [&] {
        benchmark::DoNotOptimize(input);
        Keep(output, 2 * input);
        ++input;
    });
    Expect(state, output == 2 * (input - 1), "the doubling");
    gPlainNanos.store(nanos);
    state.counters["ns_per_call"] = nanos;
}
BENCHMARK(BM_DirectDouble);

void BM_EntryPointCall(benchmark::State& state) {
    FirstErr first;
    int32_t input = static_cast<int32_t>(state.thread_index()) * 1000;
    double const nanos = NsPerIteration(state, [&] {
        if (!first.err)
            CallSub(++input % 100000, first);
    });
    if (!first.ExpectNone(state))
        return;
    double const plain = gPlainNanos.load();
    state.counters["ns_per_call"] = benchmark::Counter(nanos, benchmark::Counter::kAvgThreads);
    if (plain > 0)
        state.counters["vs_plain"] = benchmark::Counter(nanos / plain, benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_EntryPointCall)->Threads(1)->Threads(4)->UseRealTime();

// One int32 in and out: ZBCallEx of the reserved reference beside the call
// of the same data space without the interface's checks.
void BM_CIntCallEx(benchmark::State& state) {
    DSHeader* ds = nullptr;
    if (!gSubRef || VIRefGetVIParamTable(RefCookie(gSubRef), nullptr, &ds, 1) || !ds) {
        state.SkipWithError("sub.vi was not reserved through the C interface");
        return;
    }
    auto* const in = static_cast<int32_t*>(gSubParams[0].data);
    auto* const out = static_cast<int32_t*>(gSubParams[1].data);
    FirstErr first;
    int32_t input = 0;
    // The output against the input the call was given (the count wraps).
    auto const checked = [&](char const* what, MgErr err) {
        first.Note(what, err);
        if (!err && *out != 2 * *in)
            first.Note("the output of sub.vi", bogusError);
    };
    CompareInBatches(
        state, 1,
        [&] {
            *in = ++input % 100000;
            checked("ZBCallEx", ZBCallEx(gSubRef, 0, nullptr, nullptr));
        },
        [&] {
            *in = ++input % 100000;
            checked("ExecEntryPointCall", ExecEntryPointCall(ds, nullptr, 1));
        });
    if (first.ExpectNone(state))
        CopyRatioAsVsPlain(state);
}
BENCHMARK(BM_CIntCallEx);

// On a host thread once the engine is up: the client made and waited for,
// the benchmarks run, the client let go and the engine shut down.
void RunBenchmarks() {
    char const* const strings[] = {"sub.vi", kLibrary};
    DLLClientRecord const user{2, strings, 1};
    MgErr err = InitZBClient(&gClient, kDLLClientKind, reinterpret_cast<intptr_t>(&user));
    char text[64] = "";
    if (!err)
        err = WaitZBDLLReady(gClient, text, sizeof text);
    void* pane = nullptr;
    if (!err)
        err = OpenVIRefByPath(nullptr, reinterpret_cast<unsigned char const*>(kSubVI), nullptr, 0, &gSubRef,
                              &gSubParams, &pane, nullptr);
    if (err) {
        std::fprintf(stderr, "zb_entry_bench: the client did not start (%d, \"%s\")\n", static_cast<int>(err), text);
    } else {
        benchmark::Initialize(&gArgc, gArgv);
        if (!benchmark::ReportUnrecognizedArguments(gArgc, gArgv)) {
            benchmark::RunSpecifiedBenchmarks();
            gResult = 0;
        }
        benchmark::Shutdown();
    }
    if (gSubRef)
        CloseVIRef(&gSubRef);
    if (gClient)
        UninitZBClient(gClient);
    ZBShutDown(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gArgc = argc;
    gArgv = argv;
    int32_t engine = 1;
    {
        BenchHostRoot root("zb-entry-bench-");
        std::filesystem::path const fixtures = ZB_FIXTURE_DIR;
        std::error_code ec;
        for (char const* dir : {"ql-rt/system", "vis", "tmp"})
            std::filesystem::create_directories(root.Host(dir), ec);
        std::filesystem::copy_file(fixtures / "rtapp.rsc", root.Host("ql-rt/system/rtapp.rsc"), ec);
        std::filesystem::copy_file(fixtures / "demo.zbl", root.Host("vis/demo.zbl"), ec);
        std::filesystem::copy_file(fixtures / "sub.vi", root.Host("vis/sub.vi"), ec);
        if (ec) {
            std::fprintf(stderr, "zb_entry_bench: the fixtures in %s could not be laid out\n", ZB_FIXTURE_DIR);
            return 1;
        }
        InstallEngineServices();
        EmbeddedAppRunOptions options;
        options.started = [] { std::thread(RunBenchmarks).detach(); };
        engine = EmbeddedAppRunWith(kEngineAppFile, options);
    }
    return engine ? engine : gResult;
}
