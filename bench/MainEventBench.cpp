// The road from another thread to the user-interface thread: an internal
// message posted from a thread of no user-interface system to its dispatch
// by the main event procedure, and a posted procedure's round trip, beside
// a condition-variable handshake between the same two threads in the same
// run ("x_handshake": the engine's round trip over the handshake's). The
// user-interface loop runs its passes without the idle wait, and then, for
// the posted procedure, idle: each pass waits up to its longest bound for
// what arrives, which the post cuts short. Then the dispatch of a queue of N
// entries, all deliverable or all but the last held back by the filter
// ("ns_per_entry" shows how the cost grows with N).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "editor/base/AppInfo.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventFilter.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "editor/events/MainEventProc.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/threads/OccurrenceManager.h"

namespace {

constexpr int kRoundTripsPerBatch = 2000;
// How long a poster waits for the dispatch of its post.
constexpr auto kDispatchBound = std::chrono::seconds(5);

double gHandshakeNs = 0;
std::atomic<int64_t> gDispatched{0};

// The base layer the loop needs, with the main event procedure bound and
// start-up counted as done; once for the run.
bool EnsureEventLoop() {
    static bool s_ready = [] {
        EnsureStartUpThread();
        if (InitOccurrences() || WEventQueueInit(1) || WInitTimers() || WMgrInit(0, nullptr))
            return false;
        WSetEventProc(WAppWindow(), ZBMainEventProc);
        WSetEventFilter(ZBDefaultEventFilterProc);
        gAppInitialized.store(1);
        GetMainEventServices().disposeProfileRecords = [] { gDispatched.fetch_add(1, std::memory_order_release); };
        return true;
    }();
    return s_ready;
}

int32_t EndLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
    WSetExitNow(1);
    return 0;
}

// Runs the user-interface loop on this thread, idle or not, until the
// poster, on a thread of its own, has made its round trips; the time per
// round trip, or a negative time when a dispatch did not come within
// kDispatchBound.
template <typename Post>
double RoundTrips(int count, int32_t mayIdle, Post post) {
    gExitNow.store(0);
    gStayInLoop = 1;
    bool allCame = true;
    auto const start = std::chrono::steady_clock::now();
    std::thread poster([&] {
        for (int i = 0; i < count && allCame; ++i) {
            int64_t const before = gDispatched.load(std::memory_order_acquire);
            post(i);
            auto const deadline = std::chrono::steady_clock::now() + kDispatchBound;
            while (allCame && gDispatched.load(std::memory_order_acquire) == before) {
                allCame = std::chrono::steady_clock::now() < deadline;
                std::this_thread::yield();
            }
        }
        WPostProc(EndLoop, 0, 0, 0, 0, 0, 0, nullptr);
    });
    WMainLoop(1, mayIdle);
    poster.join();
    gExitNow.store(0);
    auto const elapsed = std::chrono::steady_clock::now() - start;
    return allCame ? std::chrono::duration<double, std::nano>(elapsed).count() / count : -1;
}

void ReportRoundTrip(benchmark::State& state, double total, int64_t batches) {
    double const ns = batches ? total / static_cast<double>(batches) : 0;
    state.counters["ns_per_round_trip"] = ns;
    if (gHandshakeNs > 0)
        state.counters["x_handshake"] = ns / gHandshakeNs;
    state.SetItemsProcessed(batches * kRoundTripsPerBatch);
}

void BM_CondVarHandshake(benchmark::State& state) {
    EnsureMultithreaded();
    std::mutex m;
    std::condition_variable cv;
    double total = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        int request = 0, reply = 0;
        bool done = false;
        auto const start = std::chrono::steady_clock::now();
        std::thread client([&] {
            for (int i = 1; i <= kRoundTripsPerBatch; ++i) {
                std::unique_lock lock(m);
                request = i;
                cv.notify_all();
                cv.wait(lock, [&] { return reply == i; });
            }
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        });
        {
            std::unique_lock lock(m);
            for (;;) {
                cv.wait(lock, [&] { return done || request != reply; });
                if (done)
                    break;
                reply = request;
                cv.notify_all();
            }
        }
        client.join();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                 kRoundTripsPerBatch;
        ++batches;
    }
    gHandshakeNs = batches ? total / static_cast<double>(batches) : 0;
    state.counters["ns_per_round_trip"] = gHandshakeNs;
    state.SetItemsProcessed(batches * kRoundTripsPerBatch);
}

void BM_InternalMessageToDispatch(benchmark::State& state) {
    if (!Expect(state, EnsureEventLoop(), "the event loop could not be set up"))
        return;
    double total = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        double const ns = RoundTrips(kRoundTripsPerBatch, 0, [](int i) {
            WPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgDisposeProfiles, i, 0, 0, 0, 0, 0, 0, 1);
        });
        if (!Expect(state, ns >= 0, "a message was not dispatched"))
            return;
        total += ns;
        ++batches;
    }
    ReportRoundTrip(state, total, batches);
}

int32_t CountCall(intptr_t, intptr_t, intptr_t, intptr_t) {
    gDispatched.fetch_add(1, std::memory_order_release);
    return 0;
}

// A posted procedure's round trip, the loop passing at once (mayIdle 0) or idle.
void PostUserProcRoundTrips(benchmark::State& state, int32_t mayIdle) {
    if (!Expect(state, EnsureEventLoop(), "the event loop could not be set up"))
        return;
    ZBMGAppInterface* app = GetMGApp();
    if (mayIdle && !Expect(state, WIdleSleepTicks(app ? app->WBackgroundImportant() : 0) > 0,
                           "the loop would not wait between passes"))
        return;
    double total = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        double const ns = RoundTrips(kRoundTripsPerBatch, mayIdle,
                                     [](int i) { WPostUserProc(CountCall, 0, 0, i, 0, 0, 0, 1, nullptr); });
        if (!Expect(state, ns >= 0, "a posted procedure did not run"))
            return;
        total += ns;
        ++batches;
    }
    ReportRoundTrip(state, total, batches);
}

void BM_PostUserProcRoundTrip(benchmark::State& state) {
    PostUserProcRoundTrips(state, 0);
}

// The goal: "x_handshake" at most 2.
void BM_PostToIdleLoopRoundTrip(benchmark::State& state) {
    PostUserProcRoundTrips(state, 1);
}

// N queued messages dispatched by passes of the loop. With held set, all
// but the last are stamped with call level 0 while a synchronous call is
// active, so that the filter holds them on every pass.
void DispatchQueue(benchmark::State& state, bool held) {
    if (!Expect(state, EnsureEventLoop(), "the event loop could not be set up"))
        return;
    int32_t const n = static_cast<int32_t>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GetExecSystemTables().internals[5] = held ? 1 : 0;
        for (int32_t i = 0; i < n; ++i) {
            bool const last = i == n - 1;
            WPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgDisposeProfiles, i, 0, 0, 0, 0, 0, 0,
                           held && !last ? 0 : -1);
        }
        int64_t const before = gDispatched.load();
        int64_t const wanted = held ? 1 : n;
        state.ResumeTiming();
        auto const start = std::chrono::steady_clock::now();
        while (gDispatched.load() - before < wanted)
            WMainLoop(0, 0);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        GetExecSystemTables().internals[5] = 0;
        while (WCountAvailableEvents() > 0)
            WMainLoop(0, 0);
        state.ResumeTiming();
    }
    double const perRun = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["ns_per_entry"] = perRun / n;
    state.counters["ms_per_queue"] = perRun / 1e6;
}

void BM_DispatchQueuedEntries(benchmark::State& state) {
    DispatchQueue(state, false);
}

void BM_DispatchPastHeldEntries(benchmark::State& state) {
    DispatchQueue(state, true);
}

}  // namespace

BENCHMARK(BM_CondVarHandshake)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_InternalMessageToDispatch)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_PostUserProcRoundTrip)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_PostToIdleLoopRoundTrip)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_DispatchQueuedEntries)->Arg(1000)->Arg(10000)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DispatchPastHeldEntries)->Arg(1000)->Arg(10000)->UseRealTime()->Iterations(20);
