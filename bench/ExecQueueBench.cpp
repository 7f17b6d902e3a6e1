// The run queues of the execution systems beside the standard library: an
// element queued and taken again on one system beside a deque under a
// mutex; an element handed to a system's thread and back beside a
// condition-variable handshake between two threads; and the lateness of an
// element that waits 1 ms at a time on a time-critical system beside a
// clock_nanosleep loop at the same priority, as cyclictest measures it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

#include "BenchSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/dataspace/ExecWaits.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/RunQueue.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// The execution systems, up once for every benchmark of this file.
bool ExecUp() {
    static bool const up = [] {
        EnsureStartUpThread();
        return InitOccurrences() == mgNoErr && InitExec() == mgNoErr;
    }();
    return up;
}

// A data space of a bare header whose top element the benchmarks move.
struct BenchElement {
    DataSpace* ds = DataSpace::CreateDefault(nullptr, nullptr, 8, kDataSpaceHeaderSize, nullptr);
    QElement* Element() {
        QElement* const e = &ds->Header()->topElement;
        e->ds = ds->Header();
        e->index = 1;
        ds->Header()->verifier = kDataSpaceTag;
        ds->Header()->priority = 1;
        return e;
    }
    ~BenchElement() { DataSpace::Free(ds); }
};

void BM_RunQueueEnqueueDequeue(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up"))
        return;
    BenchElement element;
    QElement* const e = element.Element();
    PrEQ* const rq = RunQueueOfSystem(2);
    ExecContext* const context = FirstContextOfSystem(2);
    e->owner = context;
    std::deque<QElement*> deque;
    std::mutex mutex;
    bool lost = false;
    CompareInBatches(
        state, 1000,
        [&] {
            EnQRunQ(e);
            lost |= DeqExecQ(rq, 0, context) != e;
        },
        [&] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                deque.push_back(e);
            }
            std::lock_guard<std::mutex> lock(mutex);
            lost |= deque.front() != e;
            deque.pop_front();
        });
    e->owner = nullptr;
    Expect(state, !lost, "an element was lost");
}
BENCHMARK(BM_RunQueueEnqueueDequeue)->UseRealTime();

// The bench thread's side of a hand-off: a run queue it sleeps on.
struct Receiver {
    PrEQ rq;
    ExecContext* context = NewExecContext("");
    Receiver() {
        InitPrEQ(&rq, 30);
        context->runQueue = &rq;
        context->keepRunning = 1;
        context->running = 1;
        rq.firstContext = &context;
        rq.nThreads = 1;
    }
    ~Receiver() {
        DisposeExecContext(context);
        DisposePrEQ(&rq);
    }
};
Receiver* gReceiver = nullptr;

// The code of the handed element on the system's thread: straight back.
uintptr_t Bounce(void*, void*, void* element, void*) {
    EnQProtected(&gReceiver->rq, static_cast<QElement*>(element));
    return 0;
}

void BM_RunQueueHandOff(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up") ||
        !ExpectNoErr(state, StartExecThreads(12), "StartExecThreads"))
        return;
    Receiver receiver;
    gReceiver = &receiver;
    BenchElement element;
    QElement* const e = element.Element();
    e->resume = reinterpret_cast<uintptr_t>(&Bounce);
    Partner partner;
    bool lost = false;
    CompareInBatches(
        state, 200,
        [&] {
            EnqPrRunQ(12, e);
            lost |= DeqExecQ(&receiver.rq, 1, receiver.context) != e;
        },
        [&] { partner.RoundTrip(); });
    gReceiver = nullptr;
    Expect(state, !lost, "an element was lost");
}
BENCHMARK(BM_RunQueueHandOff)->UseRealTime();

constexpr int32_t kWaits = 10000;

// When the millisecond clock turns to a tick: calibrated once on an edge.
struct TickEdges {
    Clock::time_point edge;
    uint32_t tick = 0;
    TickEdges() {
        uint32_t const start = MilliSecs();
        while ((tick = MilliSecs()) == start) {
        }
        edge = Clock::now();
    }
    Clock::time_point Of(uint32_t t) const { return edge + std::chrono::milliseconds(static_cast<int32_t>(t - tick)); }
};

struct LatencyRun {
    TickEdges edges;
    std::vector<double> lateUs;
    uint32_t deadline = 0;
    Occurrence occurrence = 0;
    OccHandler handler = 0;
    std::atomic<bool> done{false};

    void Note(Clock::time_point due) {
        lateUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - due).count());
    }
    // The middle and the 99th-percentile lateness, in microseconds.
    std::pair<double, double> Percentiles() {
        std::sort(lateUs.begin(), lateUs.end());
        if (lateUs.empty())
            return {0, 0};
        return {lateUs[lateUs.size() / 2], lateUs[lateUs.size() * 99 / 100]};
    }
};
LatencyRun* gRun = nullptr;

// 1 ms at a time through the hard wait of a time-critical context.
uintptr_t HardWaits(void*, void*, void*, void*) {
    ExecContext* const context = GetCurrentEC();
    uint32_t deadline = MilliSecs() + 2;
    for (int32_t k = 0; k < kWaits; ++k) {
        ++deadline;
        RealWait(context, MilliSecs(), deadline);
        gRun->Note(gRun->edges.Of(deadline));
    }
    gRun->done.store(true);
    return 0;
}

// The same periods with clock_nanosleep to absolute times.
uintptr_t NanosleepLoop(void*, void*, void*, void*) {
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int32_t k = 0; k < kWaits; ++k) {
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
        auto const due = Clock::time_point(std::chrono::seconds(next.tv_sec) + std::chrono::nanoseconds(next.tv_nsec));
        gRun->Note(due);
    }
    gRun->done.store(true);
    return 0;
}

// Waits that give the thread away: the element is queued again by an
// occurrence timed for the next millisecond.
uintptr_t TimedWakeUps(void*, void*, void*, void*) {
    LatencyRun& run = *gRun;
    if (run.deadline)
        run.Note(run.edges.Of(run.deadline));
    if (static_cast<int32_t>(run.lateUs.size()) >= kWaits) {
        run.done.store(true);
        return 0;
    }
    run.deadline = (run.deadline ? run.deadline : MilliSecs() + 1) + 1;
    OnOccurrence(run.handler, 1);
    OccurAtTime(run.occurrence, run.deadline);
    return 0;
}

void Requeue(uintptr_t element) {
    EnQRunQ(reinterpret_cast<QElement*>(element));
}

void BM_TimedElementLateness(benchmark::State& state) {
    if (!Expect(state, ExecUp(), "the execution systems did not come up"))
        return;
    int32_t const system = StartNewExtraESystem();
    if (!Expect(state, system != -1, "no extra system could be started"))
        return;
    BenchElement element;
    QElement* const e = element.Element();
    using Code = CompiledCodeProc;
    auto measure = [&](Code code) {
        LatencyRun run;
        gRun = &run;
        run.lateUs.reserve(kWaits);
        run.occurrence = AllocOccur();
        run.handler = AllocThreadSafeOccurHdlr(run.occurrence, Requeue, reinterpret_cast<uintptr_t>(e));
        e->resume = reinterpret_cast<uintptr_t>(code);
        EnqPrRunQ(system, e);
        while (!run.done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        DeallocOccurHdlr(run.handler);
        DeallocOccur(run.occurrence);
        gRun = nullptr;
        return run.Percentiles();
    };
    for (auto _ : state) {
        auto const hard = measure(HardWaits);
        auto const loop = measure(NanosleepLoop);
        auto const timed = measure(TimedWakeUps);
        state.counters["engine_p50_us"] = hard.first;
        state.counters["engine_p99_us"] = hard.second;
        state.counters["loop_p50_us"] = loop.first;
        state.counters["loop_p99_us"] = loop.second;
        state.counters["p99_ratio"] = loop.second > 0 ? hard.second / loop.second : 0;
        state.counters["timer_woken_p50_us"] = timed.first;
        state.counters["timer_woken_p99_us"] = timed.second;
    }
    StopExtraESystem(system);
}
BENCHMARK(BM_TimedElementLateness)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
