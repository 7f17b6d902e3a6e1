// Set-up and timing shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"

// The memory zone, brought up once with the memory-full record unless it exists.
inline void EnsureMemoryManager() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!MemManagerIsInitialized()) {
            MMInitMemFullInfo();
            MemManagerInit(MMSetMemFullInfo);
        }
    });
}

// The zone, the thread manager, and this thread as the start-up thread.
inline void EnsureStartUpThread() {
    EnsureMemoryManager();
    ThInit();
    if (!ThIsStartUpThread())
        ThInitStartUpThread();
}

// Wall time per iteration of the benchmark loop it brackets.
class LoopTimer {
public:
    LoopTimer() : m_start(std::chrono::steady_clock::now()) {}
    double NanosPer(benchmark::State const& state) const {
        auto elapsed = std::chrono::steady_clock::now() - m_start;
        double n = static_cast<double>(state.iterations());
        return n > 0 ? std::chrono::duration<double, std::nano>(elapsed).count() / n : 0.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// Runs body() once per iteration and gives the wall time per iteration.
template <typename Body>
double NsPerIteration(benchmark::State& state, Body body) {
    LoopTimer timer;
    for (auto _ : state)
        body();
    return timer.NanosPer(state);
}

// The counters of a benchmark over values per iteration: its time per
// iteration and, when the plain loop's figure is known, "vs_plain", the
// ratio of the two.
inline void ReportVsPlain(benchmark::State& state, double nanos, double plain, int64_t values) {
    state.counters["ns_per_iter"] = nanos;
    if (plain > 0)
        state.counters["vs_plain"] = nanos / plain;
    state.SetItemsProcessed(state.iterations() * values);
}

// A flag with a condition variable: what a side of a handshake sleeps on.
struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    bool set = false;

    void Set() {
        std::lock_guard<std::mutex> lock(mutex);
        set = true;
        cv.notify_one();
    }
    // Waits until set and clears it.
    void Take() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return set; });
        set = false;
    }
    // Waits until set or the time-out passes, and clears it; true when set.
    bool Take(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        bool was = cv.wait_for(lock, timeout, [this] { return set; });
        set = false;
        return was;
    }
    static void Proc(uintptr_t data) { reinterpret_cast<Signal*>(data)->Set(); }
};
