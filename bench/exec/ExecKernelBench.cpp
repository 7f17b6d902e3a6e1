// The kernel and the VI call protocol beside their plain counterparts: a
// subVI call through the fast entry (entrance, the callee's code, exit)
// beside a C function called through a pointer; a subVI call that runs on
// another execution system and returns beside a condition-variable
// handshake between two threads; and the switch between two equal elements
// on one thread beside one way of that handshake.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "BenchSupport.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/VICallProtocol.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/OccurrenceManager.h"

namespace {

bool ExecUp() {
    static bool const up = [] {
        EnsureStartUpThread();
        return InitOccurrences() == mgNoErr && InitExec() == mgNoErr;
    }();
    return up;
}

uintptr_t Address(CompiledCodeProc code) {
    return reinterpret_cast<uintptr_t>(code);
}

// A context of the bench thread, with a run queue that wakes it.
struct BenchContext {
    PrEQ rq;
    ExecContext* context = NewExecContext("");
    explicit BenchContext(int32_t system = 30) {
        InitPrEQ(&rq, system);
        context->runQueue = &rq;
        context->system = system;
        context->execClass = kStandardClass;
        context->priority = 2;
        context->keepRunning = 1;
        context->running = 1;
        rq.firstContext = &context;
        rq.nThreads = 1;
    }
    ~BenchContext() {
        DisposeExecContext(context);
        DisposePrEQ(&rq);
    }
};

// A VI with its VI-entry record and code entry, and a caller of it.
struct BenchCall {
    DSHeader callee{};
    DSHeader caller{};
    VICallSite site{};
    bool ok;
    BenchCall(uint8_t execClass, int32_t execSystem, CompiledCodeProc entry) {
        ok = InitVIEntry(&callee.viEntry, 0) == mgNoErr;
        callee.verifier = caller.verifier = kDataSpaceTag;
        callee.priority = caller.priority = 2;
        callee.execClass = execClass;
        callee.execSystem = execSystem;
        callee.codeEntry = Address(entry);
        callee.viEntry.element.ds = &callee;
        callee.viEntry.element.index = 2;
        caller.topElement.ds = &caller;
        caller.topElement.index = 1;
        caller.topElement.callSite = &site;
    }
    ~BenchCall() { DisposeVIEntry(&callee.viEntry, 0); }
    QElement* E() { return &caller.topElement; }
    VIEntry* V() { return &callee.viEntry; }
};

// The callee's code: it leaves at once. Called inline by the bench, it
// answers VIExit's answer (the caller, to continue with).
uintptr_t LeaveAtOnce(void* ds, void*, void*, void*) {
    return VIExit(&static_cast<DSHeader*>(ds)->viEntry);
}

// The same, entered by the kernel of another system: its caller goes on
// elsewhere, so back to the kernel.
uintptr_t LeaveToTheKernel(void* ds, void*, void*, void*) {
    auto* const header = static_cast<DSHeader*>(ds);
    return VIExit(&header->viEntry) == 0 ? header->codeEntry : 0;
}

// The plain call: as much work as the callee's code does of its own.
__attribute__((noinline)) uintptr_t PlainCallee(void* ds, void*, void*, void*) {
    benchmark::DoNotOptimize(ds);
    return reinterpret_cast<uintptr_t>(ds);
}
CompiledCodeProc volatile gPlainCallee = &PlainCallee;

void BM_SubVICallFastEntry(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up"))
        return;
    BenchContext here;
    BenchCall call(kSameAsCallerClass, 0, &LeaveAtOnce);
    if (!Expect(state, call.ok, "InitVIEntry failed"))
        return;
    QElement* const e = call.E();
    e->owner = here.context;
    here.context->current = e;
    uint32_t yield = 1;
    bool wrong = false;
    uintptr_t plain = 0;
    CompareInBatches(
        state, 1000,
        [&] {
            if (VIEntrance(e, call.V()) != 1) {
                wrong = true;
                return;
            }
            auto const code = reinterpret_cast<CompiledCodeProc>(call.callee.codeEntry);
            wrong |= code(&call.callee, &yield, &call.callee.viEntry.element, nullptr) != reinterpret_cast<uintptr_t>(e);
        },
        [&] { plain += gPlainCallee(&call.callee, &yield, e, nullptr); });
    benchmark::DoNotOptimize(plain);
    Expect(state, !wrong && here.context->current == e && !call.callee.viEntry.owner,
           "a fast call did not enter or return");
    if (double const ns = state.counters["engine_ns"]; ns > 0)
        state.counters["calls_per_s"] = 1e9 / ns;
}
BENCHMARK(BM_SubVICallFastEntry)->UseRealTime();

constexpr int32_t kOtherSystem = 12;

void BM_SubVICallOnAnotherSystem(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up") ||
        !ExpectNoErr(state, StartExecThreads(kOtherSystem), "StartExecThreads"))
        return;
    BenchContext here;
    // An explicit VI of another system: it runs on that system's thread and
    // its exit queues the caller back here.
    BenchCall call(static_cast<uint8_t>(ClassOfSystem(kOtherSystem)), kOtherSystem, &LeaveToTheKernel);
    if (!Expect(state, call.ok, "InitVIEntry failed"))
        return;
    QElement* const e = call.E();
    e->owner = here.context;
    Partner partner;
    bool wrong = false;
    CompareInBatches(
        state, 200,
        [&] {
            here.context->current = e;
            wrong |= VIEntrance(e, call.V()) != 0;
            here.context->current = nullptr;
            wrong |= DeqExecQ(&here.rq, 1, here.context) != e;
        },
        [&] { partner.RoundTrip(); });
    Expect(state, !wrong && !call.callee.viEntry.owner, "a call did not run on the other system and return");
    if (double const ns = state.counters["engine_ns"]; ns > 0)
        state.counters["calls_per_s"] = 1e9 / ns;
}
BENCHMARK(BM_SubVICallOnAnotherSystem)->UseRealTime();

// Two elements that give way to each other at every run.
constexpr int32_t kSwitches = 2000;
struct SwitchRun {
    std::atomic<bool> go{false};
    // Touched by the system's one thread only.
    int32_t left = 0;
    int32_t finished = 0;
    void const* last = nullptr;
    int32_t alternations = 0;
    Signal done;
};
SwitchRun gSwitch;

uintptr_t Switching(void*, void*, void* qe, void*) {
    if (qe != gSwitch.last)
        ++gSwitch.alternations;
    gSwitch.last = qe;
    if (--gSwitch.left > 0)
        return Address(&Switching);
    if (++gSwitch.finished == 2)
        gSwitch.done.Set();
    return 0;
}

// The first element waits until the second is queued too.
uintptr_t SwitchGate(void*, void*, void*, void*) {
    while (!gSwitch.go.load())
        std::this_thread::yield();
    return Address(&Switching);
}

void BM_ElementSwitch(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up"))
        return;
    int32_t const system = StartNewExtraESystem();
    if (!Expect(state, system != -1, "no extra system could be started"))
        return;
    BenchCall a(kSameAsCallerClass, 0, nullptr), b(kSameAsCallerClass, 0, nullptr);
    Partner partner;
    bool alternated = true;
    CompareInBatches(
        state, 1,
        [&] {
            gSwitch.go.store(false);
            gSwitch.left = kSwitches;
            gSwitch.finished = 0;
            gSwitch.last = nullptr;
            gSwitch.alternations = 0;
            a.E()->resume = Address(&SwitchGate);
            b.E()->resume = Address(&Switching);
            EnqPrRunQ(system, a.E());
            EnqPrRunQ(system, b.E());
            gSwitch.go.store(true);
            gSwitch.done.Take();
            alternated &= gSwitch.alternations >= kSwitches;
        },
        [&] {
            // One way of the handshake per switch.
            for (int32_t i = 0; i < kSwitches / 2; ++i)
                partner.RoundTrip();
        });
    StopExtraESystem(system);
    Expect(state, alternated, "the elements did not alternate");
    if (double const ns = state.counters["engine_ns"]; ns > 0)
        state.counters["switches_per_s"] = 1e9 * kSwitches / ns;
}
BENCHMARK(BM_ElementSwitch)->UseRealTime();

}  // namespace
