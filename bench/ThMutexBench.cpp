// ThMutex and ThEvent beside the standard library's mutex and condition
// variable. Each benchmark reports "ratio", the engine's time per call divided
// by the standard one's in the same run.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThEvent.h"

namespace {

// Acquire and release of one mutex beside lock and unlock of a std::mutex:
// from one thread, and from eight threads on the same mutex at once. Each
// side counts its calls while it holds its lock: a count short of the calls
// that all threads made shows a lock that let two threads in.
void BM_ThMutexAcquireRelease(benchmark::State& state) {
    static ThMutex const s_mutex = [] {
        ThMutex m = nullptr;
        ThMutexCreate(&m, "bench");
        return m;
    }();
    static std::mutex s_std;
    static int64_t s_engineHeld = 0, s_standardHeld = 0;
    static std::atomic<int64_t> s_calls{0};
    static ThreadBarrier s_barrier;
    if (!s_mutex) {
        state.SkipWithError("ThMutexCreate failed");
        return;
    }
    if (state.thread_index() == 0) {
        s_engineHeld = s_standardHeld = 0;
        s_calls.store(0);
    }
    s_barrier.Wait(state.threads());
    int const batch = state.threads() > 1 ? 100 : 1000;
    CompareInBatches(
        state, batch,
        [] {
            ThMutexAcquire(s_mutex);
            ++s_engineHeld;
            ThMutexRelease(s_mutex);
        },
        [] {
            s_std.lock();
            ++s_standardHeld;
            s_std.unlock();
        });
    s_calls.fetch_add(static_cast<int64_t>(state.iterations()) * batch);
    s_barrier.Wait(state.threads());
    Expect(state, s_engineHeld == s_calls.load(), "ThMutexAcquire let two threads in");
    Expect(state, s_standardHeld == s_calls.load(), "std::mutex let two threads in");
}
BENCHMARK(BM_ThMutexAcquireRelease)->Threads(1)->Threads(8)->UseRealTime();

// One signal to a waiting partner thread and its signal back, through a
// condition variable.
class StdHandshake {
public:
    StdHandshake() : m_partner([this] { Serve(); }) {}
    ~StdHandshake() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_turn = -1;
        }
        m_cv.notify_all();
        m_partner.join();
    }
    void RoundTrip() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_turn = 1;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_turn == 2; });
        m_turn = 0;
    }
    // The signals the partner answered.
    int64_t Served() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_served;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [&] { return m_turn != 0 && m_turn != 2; });
            if (m_turn < 0)
                return;
            ++m_served;
            m_turn = 2;
            m_cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_turn = 0;  // 1: the partner's, 2: back to the benchmark, -1: stop
    int64_t m_served = 0;
    std::thread m_partner;  // last, so that it starts once the rest exists
};

// The same through two events.
class EventHandshake {
public:
    EventHandshake() {
        if (ThEventCreate(&m_ping, "ping", 0) == mgNoErr && ThEventCreate(&m_pong, "pong", 0) == mgNoErr)
            m_partner = std::thread([this] { Serve(); });
    }
    ~EventHandshake() {
        if (m_partner.joinable()) {
            m_stop.store(true);
            ThEventSignal(m_ping);
            m_partner.join();
        }
        ThEventDestroy(m_ping);
        ThEventDestroy(m_pong);
    }
    bool Ready() const { return m_partner.joinable(); }
    void RoundTrip() {
        ThEventSignal(m_ping);
        ThEventWait(m_pong);
    }
    // The signals the partner answered.
    int64_t Served() const { return m_served.load(); }

private:
    void Serve() {
        for (;;) {
            ThEventWait(m_ping);
            if (m_stop.load())
                return;
            m_served.fetch_add(1, std::memory_order_relaxed);
            ThEventSignal(m_pong);
        }
    }

    ThEvent m_ping = nullptr, m_pong = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_served{0};
    std::thread m_partner;
};

void BM_ThEventHandshake(benchmark::State& state) {
    EventHandshake events;
    StdHandshake standard;
    if (!events.Ready()) {
        state.SkipWithError("ThEventCreate failed");
        return;
    }
    CompareInBatches(state, 1, [&] { events.RoundTrip(); }, [&] { standard.RoundTrip(); });
    // Each round trip waits for its answer: one answer per round trip.
    Expect(state, events.Served() == state.iterations(), "an event round trip ended without its answer");
    Expect(state, standard.Served() == state.iterations(), "a condition-variable round trip ended without its answer");
}
BENCHMARK(BM_ThEventHandshake)->UseRealTime();

}  // namespace
