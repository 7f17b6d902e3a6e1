// Round trip of two occurrences between two threads beside the same round
// trip as a bare condition-variable handshake.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "BenchSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

double gHandshakeNs = 0;

// How long a side sleeps before it looks at its stop flag again.
constexpr std::chrono::milliseconds kPoll{100};

void BM_ConditionVariableRoundTrip(benchmark::State& state) {
    Signal ping, pong;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop.load()) {
            if (ping.Take(kPoll))
                pong.Set();
        }
    });
    gHandshakeNs = NsPerIteration(state, [&] {
        ping.Set();
        pong.Take(std::chrono::milliseconds(10000));
    });
    stop.store(true);
    other.join();
}

struct Responder {
    Occurrence ping = 0, pong = 0;
    OccHandler hdlr = 0;
    Signal wake;
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};

    static void OnPing(uintptr_t data) {
        auto* r = reinterpret_cast<Responder*>(data);
        OnOccurrence(r->hdlr, 0);
        Occur(r->pong);
    }
    static int32_t Run(void* arg) {
        auto* r = static_cast<Responder*>(arg);
        int32_t slot = ThThreadGetIndex(nullptr);
        ThreadGroupSetProc(slot, Signal::Proc, reinterpret_cast<uintptr_t>(&r->wake));
        r->hdlr = AllocOccurHdlr(r->ping, OnPing, reinterpret_cast<uintptr_t>(arg));
        OnOccurrence(r->hdlr, 0);
        while (!r->stop.load()) {
            r->wake.Take(kPoll);
            OccurProcessGroup(ThreadGroupOf(slot));
        }
        DeallocOccurHdlr(r->hdlr);
        ThreadGroupSetProc(slot, nullptr, 0);
        r->stopped.store(true);
        return 0;
    }
};

struct Pong {
    std::atomic<bool> got{false};
    static void Callback(uintptr_t data) { reinterpret_cast<Pong*>(data)->got.store(true); }
};

void BM_OccurrenceRoundTrip(benchmark::State& state) {
    EnsureStartUpThread();
    InitOccurrences();
    Responder r;
    r.ping = AllocOccur();
    r.pong = AllocOccur();
    Pong pong;
    OccHandler mine = AllocOccurHdlr(r.pong, Pong::Callback, reinterpret_cast<uintptr_t>(&pong));
    Signal wake;
    int32_t group = ThreadGroupOf(ThThreadGetIndex(nullptr));
    ThreadGroupSetProc(group, Signal::Proc, reinterpret_cast<uintptr_t>(&wake));
    ThThread thread = nullptr;
    ThThreadCreate(&thread, Responder::Run, &r, "occurrence responder");
    // The responder is armed once the first ping comes back.
    auto roundTrip = [&] {
        pong.got.store(false);
        OnOccurrence(mine, 0);
        Occur(r.ping);
        while (!pong.got.load()) {
            wake.Take(std::chrono::milliseconds(10000));
            OccurProcessGroup(group);
        }
    };
    roundTrip();
    double ns = NsPerIteration(state, roundTrip);
    if (gHandshakeNs > 0)
        state.counters["x_condition_variable"] = ns / gHandshakeNs;
    r.stop.store(true);
    r.wake.Set();
    while (!r.stopped.load())
        std::this_thread::yield();
    ThThreadDestroy(thread);
    ThreadGroupSetProc(group, nullptr, 0);
    DeallocOccurHdlr(mine);
    DeallocOccur(r.ping);
    DeallocOccur(r.pong);
    EndOccurrences();
}

}  // namespace

BENCHMARK(BM_ConditionVariableRoundTrip)->UseRealTime();
BENCHMARK(BM_OccurrenceRoundTrip)->UseRealTime();
