// Set-up and timing shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"

// Fails the run with the text unless ok, which it gives back; a run reports
// its first failure.
inline bool Expect(benchmark::State& state, bool ok, char const* what) {
    if (!ok && !state.error_occurred())
        state.SkipWithError(what);
    return ok;
}

// Fails the run unless err is 0, naming the call and the code it returned.
inline bool ExpectNoErr(benchmark::State& state, int64_t err, char const* call) {
    return err == 0 || Expect(state, false, (std::string(call) + " returned " + std::to_string(err)).c_str());
}

// The first error of the calls noted, and the call that gave it.
struct FirstErr {
    int64_t err = 0;
    char const* call = "";

    void Note(char const* what, int64_t e) {
        if (e && !err) {
            err = e;
            call = what;
        }
    }
    // Fails the run with the error; true without one.
    bool ExpectNone(benchmark::State& state) const { return ExpectNoErr(state, err, call); }
};

// Sets the variable to the value, whose making the optimiser may then not
// drop, as with benchmark::DoNotOptimize of a value. A variable read after
// the loop is set through this: DoNotOptimize of the variable itself (its
// asm may change it) can lose the store with GCC.
template <typename T, typename Value>
inline void Keep(T& variable, Value&& value) {
    variable = std::forward<Value>(value);
    benchmark::DoNotOptimize(std::as_const(variable));
}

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

// Where the threads of a benchmark meet: each Wait returns once all n have
// arrived. Reusable; threads that wait yield the processor.
class ThreadBarrier {
public:
    void Wait(int n) {
        if (n <= 1)
            return;
        uint32_t const generation = m_generation.load(std::memory_order_acquire);
        if (m_arrived.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
            m_arrived.store(0, std::memory_order_relaxed);
            m_generation.fetch_add(1, std::memory_order_release);
            return;
        }
        while (m_generation.load(std::memory_order_acquire) == generation)
            std::this_thread::yield();
    }

private:
    std::atomic<int> m_arrived{0};
    std::atomic<uint32_t> m_generation{0};
};

// Makes the process multithreaded for good, as the engine always is: while a
// process has one thread the C library's locks and heap skip their atomic
// operations, which would make the standard side look faster than it is.
inline void EnsureMultithreaded() {
    static std::once_flag once;
    std::call_once(once, [] { std::thread([] {}).join(); });
}

// The times of one side's batches, kept without the C heap, which the
// benchmarks of the memory manager must find as their own set-up left it:
// every batch's time while there is room, then those of every second, every
// fourth... batch, evenly over the whole run.
class BatchTimes {
public:
    using Duration = std::chrono::steady_clock::duration;

    void Add(uint64_t batch, Duration d) {
        if (batch % m_stride != 0)
            return;
        if (m_count == m_times.size()) {
            for (size_t i = 0; 2 * i < m_count; ++i)
                m_times[i] = m_times[2 * i];
            m_count = (m_count + 1) / 2;
            m_stride *= 2;
            if (batch % m_stride != 0)
                return;
        }
        m_times[m_count++] = d;
    }
    // The middle time in nanoseconds; 0 for none.
    double MedianNs() {
        if (m_count == 0)
            return 0;
        auto const middle = m_times.begin() + std::ptrdiff_t(m_count / 2);
        std::nth_element(m_times.begin(), middle, m_times.begin() + std::ptrdiff_t(m_count));
        return std::chrono::duration<double, std::nano>(*middle).count();
    }

private:
    std::array<Duration, 4096> m_times;
    size_t m_count = 0;
    uint64_t m_stride = 1;
};

// Runs `standard` and `engine` in alternating batches of `batch` calls, one
// pair of batches per benchmark iteration, so that on a shared machine both
// see the same load, in a multithreaded process. Reports the nanoseconds per
// call of each in their median batches and "ratio", engine / standard of
// those, which a batch slowed down by the machine's other work hardly moves;
// "mean_ratio" is the ratio of the total times. With several threads all of
// them start each batch together, so that they contend as they would at
// once; each thread compares on its own and the counters are the threads'
// averages.
template <typename Engine, typename Standard>
void CompareInBatches(benchmark::State& state, int batch, Engine engine, Standard standard) {
    using Clock = std::chrono::steady_clock;
    static ThreadBarrier s_barrier;
    EnsureMultithreaded();
    int const threads = state.threads();
    BatchTimes engineTimes, standardTimes;
    Clock::duration engineTotal{}, standardTotal{};
    uint64_t n = 0;
    for (auto _ : state) {
        s_barrier.Wait(threads);
        auto const t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            standard();
        auto const t1 = Clock::now();
        s_barrier.Wait(threads);
        auto const t2 = Clock::now();
        for (int i = 0; i < batch; ++i)
            engine();
        auto const t3 = Clock::now();
        standardTimes.Add(n, t1 - t0);
        engineTimes.Add(n, t3 - t2);
        standardTotal += t1 - t0;
        engineTotal += t3 - t2;
        ++n;
    }
    double const engineNs = engineTimes.MedianNs() / batch;
    double const standardNs = standardTimes.MedianNs() / batch;
    auto const average = benchmark::Counter::kAvgThreads;
    state.counters["engine_ns"] = benchmark::Counter(engineNs, average);
    state.counters["standard_ns"] = benchmark::Counter(standardNs, average);
    if (standardNs > 0)
        state.counters["ratio"] = benchmark::Counter(engineNs / standardNs, average);
    if (standardTotal.count() > 0) {
        double const meanRatio = double(engineTotal.count()) / double(standardTotal.count());
        state.counters["mean_ratio"] = benchmark::Counter(meanRatio, average);
    }
}

// Gives the "ratio" of CompareInBatches under the name "vs_plain" as well,
// for the benchmarks whose standard side is a plain loop.
inline void CopyRatioAsVsPlain(benchmark::State& state) {
    auto const ratio = state.counters.find("ratio");
    if (ratio != state.counters.end())
        state.counters["vs_plain"] = ratio->second;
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

// The other side of a condition-variable handshake between two threads.
struct Partner {
    Signal ping, pong;
    std::atomic<bool> stop{false};
    std::thread thread{[this] {
        for (;;) {
            ping.Take();
            if (stop.load())
                return;
            pong.Set();
        }
    }};
    ~Partner() {
        stop.store(true);
        ping.Set();
        thread.join();
    }
    void RoundTrip() {
        ping.Set();
        pong.Take();
    }
};
