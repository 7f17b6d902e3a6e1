// Round trip of two occurrences between two threads beside the same round
// trip as a bare condition-variable handshake. One partner thread answers
// both, woken through the same signal, and the two kinds of round trip
// alternate, so that the ratio shows what the occurrences add to the same two
// wake-ups under the same load.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BenchSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

// How long a side sleeps before it looks at its stop flag again.
constexpr std::chrono::milliseconds kPoll{100};
constexpr std::chrono::milliseconds kReplyWait{10000};

struct Partner {
    Occurrence ping = 0, pong = 0;
    OccHandler hdlr = 0;
    Signal wake;                 // what the partner sleeps on
    Signal* caller = nullptr;    // what the benchmark thread sleeps on
    std::atomic<bool> plainPing{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};

    static void OnPing(uintptr_t data) {
        auto* p = reinterpret_cast<Partner*>(data);
        OnOccurrence(p->hdlr, 0);
        Occur(p->pong);
    }
    static int32_t Run(void* arg) {
        auto* p = static_cast<Partner*>(arg);
        int32_t slot = ThThreadGetIndex(nullptr);
        ThreadGroupSetProc(slot, Signal::Proc, reinterpret_cast<uintptr_t>(&p->wake));
        p->hdlr = AllocOccurHdlr(p->ping, OnPing, reinterpret_cast<uintptr_t>(arg));
        OnOccurrence(p->hdlr, 0);
        while (!p->stop.load()) {
            p->wake.Take(kPoll);
            if (p->plainPing.exchange(false))
                p->caller->Set();
            OccurProcessGroup(ThreadGroupOf(slot));
        }
        DeallocOccurHdlr(p->hdlr);
        ThreadGroupSetProc(slot, nullptr, 0);
        p->stopped.store(true);
        return 0;
    }
};

struct Pong {
    std::atomic<bool> got{false};
    static void Callback(uintptr_t data) { reinterpret_cast<Pong*>(data)->got.store(true); }
};

void BM_OccurrenceRoundTrip(benchmark::State& state) {
    EnsureStartUpThread();
    if (!ExpectNoErr(state, InitOccurrences(), "InitOccurrences"))
        return;
    Partner p;
    p.ping = AllocOccur();
    p.pong = AllocOccur();
    Pong pong;
    OccHandler mine = AllocOccurHdlr(p.pong, Pong::Callback, reinterpret_cast<uintptr_t>(&pong));
    Signal wake;
    p.caller = &wake;
    int32_t group = ThreadGroupOf(ThThreadGetIndex(nullptr));
    ThreadGroupSetProc(group, Signal::Proc, reinterpret_cast<uintptr_t>(&wake));
    ThThread thread = nullptr;
    if (Expect(state, p.ping && p.pong && mine, "the occurrences could not be made") &&
        ExpectNoErr(state, ThThreadCreate(&thread, Partner::Run, &p, "occurrence partner"), "ThThreadCreate")) {
        FirstErr err;
        bool replied = true;
        // No reply is waited for once a ping could not be sent.
        auto occurrenceRoundTrip = [&] {
            pong.got.store(false);
            err.Note("OnOccurrence", OnOccurrence(mine, 0));
            if (!err.err)
                err.Note("Occur", Occur(p.ping));
            if (err.err)
                return;
            while (!pong.got.load()) {
                wake.Take(kReplyWait);
                OccurProcessGroup(group);
            }
        };
        auto plainRoundTrip = [&] {
            p.plainPing.store(true);
            p.wake.Set();
            replied = wake.Take(kReplyWait) && replied;
        };
        // The partner is armed once the first ping comes back.
        occurrenceRoundTrip();
        CompareInBatches(state, 1, occurrenceRoundTrip, plainRoundTrip);
        err.ExpectNone(state);
        Expect(state, replied, "the partner did not answer a plain ping in time");
        p.stop.store(true);
        p.wake.Set();
        while (!p.stopped.load())
            std::this_thread::yield();
        ThThreadDestroy(thread);
    }
    ThreadGroupSetProc(group, nullptr, 0);
    DeallocOccurHdlr(mine);
    DeallocOccur(p.ping);
    DeallocOccur(p.pong);
    EndOccurrences();
}

}  // namespace

BENCHMARK(BM_OccurrenceRoundTrip)->UseRealTime();
