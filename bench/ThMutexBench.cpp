// ThMutex and ThEvent beside the standard library's mutex and condition
// variable. The mutex benchmark reports "ratio", the engine's time per call
// divided by the standard one's in the same run; the event benchmark reports
// "vs_std", its time per iteration divided by that of the standard one run
// just before it.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThEvent.h"

namespace {

double s_stdHandshakeNanos = 0;

void ReportRatio(benchmark::State& state, double nanos, double stdNanos) {
    state.counters["ns_per_iter"] = nanos;
    if (stdNanos > 0)
        state.counters["vs_std"] = nanos / stdNanos;
}

// Acquire and release of one mutex beside lock and unlock of a std::mutex:
// from one thread, and from eight threads on the same mutex at once.
void BM_ThMutexAcquireRelease(benchmark::State& state) {
    static ThMutex const s_mutex = [] {
        ThMutex m = nullptr;
        ThMutexCreate(&m, "bench");
        return m;
    }();
    static std::mutex s_std;
    if (!s_mutex) {
        state.SkipWithError("ThMutexCreate failed");
        return;
    }
    CompareInBatches(
        state, state.threads() > 1 ? 100 : 1000,
        [] {
            ThMutexAcquire(s_mutex);
            ThMutexRelease(s_mutex);
        },
        [] {
            s_std.lock();
            s_std.unlock();
        });
}
BENCHMARK(BM_ThMutexAcquireRelease)->Threads(1)->Threads(8)->UseRealTime();

// One signal to a waiting partner thread and its signal back.
void BM_StdCondVarHandshake(benchmark::State& state) {
    std::mutex m;
    std::condition_variable cv;
    int turn = 0;  // 1: the partner's, 2: back to the benchmark, -1: stop
    std::thread partner([&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [&] { return turn != 0 && turn != 2; });
            if (turn < 0)
                return;
            turn = 2;
            cv.notify_all();
        }
    });
    LoopTimer timer;
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(m);
        turn = 1;
        cv.notify_all();
        cv.wait(lock, [&] { return turn == 2; });
        turn = 0;
    }
    s_stdHandshakeNanos = timer.NanosPer(state);
    state.counters["ns_per_iter"] = s_stdHandshakeNanos;
    {
        std::lock_guard<std::mutex> lock(m);
        turn = -1;
    }
    cv.notify_all();
    partner.join();
}
BENCHMARK(BM_StdCondVarHandshake)->UseRealTime();

void BM_ThEventHandshake(benchmark::State& state) {
    ThEvent ping = nullptr, pong = nullptr;
    if (ThEventCreate(&ping, "ping", 0) != mgNoErr || ThEventCreate(&pong, "pong", 0) != mgNoErr) {
        state.SkipWithError("ThEventCreate failed");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread partner([&] {
        for (;;) {
            ThEventWait(ping);
            if (stop.load())
                return;
            ThEventSignal(pong);
        }
    });
    LoopTimer timer;
    for (auto _ : state) {
        ThEventSignal(ping);
        ThEventWait(pong);
    }
    ReportRatio(state, timer.NanosPer(state), s_stdHandshakeNanos);
    stop.store(true);
    ThEventSignal(ping);
    partner.join();
    ThEventDestroy(ping);
    ThEventDestroy(pong);
}
BENCHMARK(BM_ThEventHandshake)->UseRealTime();

}  // namespace
