// A user event posted to the event oracle and taken off its queue again,
// with one queue registered and with nobody registered (the post then asks
// the oracle and copies nothing), beside a std::mutex and condition
// variable handing the same int32 payload over a deque, all on one thread;
// and the same post taken off by a thread waiting on the queue beside the
// mutex and condition variable handing it to another thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "BenchSupport.h"
#include "UserEventHandover.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/EventOracle.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

constexpr int kBatch = 256;
constexpr uint32_t kRef = 0x100;

// The oracle with one queue, registered for user events of kRef or not.
struct Oracle {
    int32_t queue = 0;
    UserEventTypeRec* type = nullptr;
};

Oracle* OracleUp() {
    static Oracle* const oracle = [] {
        EnsureStartUpThread();
        RegisterTypeDescFamilies();
        auto* o = new Oracle;
        if (InitOccurrences() || gEventOracle.Init() || gEventOracle.CreateQueueObject(&o->queue, 0, 0))
            return static_cast<Oracle*>(nullptr);
        o->type = NewUserEventTypeRec(TDRInt32());
        return o->type ? o : nullptr;
    }();
    return oracle;
}

MgErr SetRegistered(int32_t queue, bool on) {
    return on ? gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, kRef, 0, TDR(),
                                           nullptr)
              : gEventOracle.UnregisterEvent(queue, kUserEventSource, kUserEventType, 0, nullptr, 0, kRef);
}

// What a post does: ask first, then copy the payload into a fired event
// and dispatch it. 1 when a queue took it.
int32_t Post(Oracle* o, int32_t value) {
    uint32_t ref = kRef;
    if (!gEventOracle.IsEventRegistered(0, kUserEventSource, kUserEventType, 0, &ref))
        return 0;
    MgErr err = mgNoErr;
    EventPtr const event = FireUserEvent(kUserEventSource, kRef, o->type, &value, &err);
    return err ? -1 : gEventOracle.DispatchEvent(event, 0);
}

struct Handshake {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::unique_ptr<int32_t>> items;

    int32_t PostAndTake(int32_t value) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(std::make_unique<int32_t>(value));
        }
        ready.notify_one();
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [this] { return !items.empty(); });
        std::unique_ptr<int32_t> const item = std::move(items.front());
        items.pop_front();
        return *item;
    }
};

void BM_UserEventPostDequeue_vs_MutexCondvar(benchmark::State& state) {
    Oracle* const o = OracleUp();
    if (!Expect(state, o != nullptr, "the oracle did not come up"))
        return;
    bool const registered = state.range(0) != 0;
    SetRegistered(o->queue, registered);
    Handshake standard;
    int32_t n = 0, failures = 0;
    int64_t sum = 0;
    CompareInBatches(
        state, kBatch,
        [&] {
            ++n;
            int32_t const posted = Post(o, n);
            if (posted != (registered ? 1 : 0))
                ++failures;
            else if (registered && TakeUserEventValue(o->queue) != n)
                ++failures;
        },
        [&] { sum += standard.PostAndTake(++n); });
    SetRegistered(o->queue, false);
    benchmark::DoNotOptimize(sum);
    Expect(state, failures == 0 && gEventOracle.QueueLength(o->queue) == 0,
           registered ? "a posted event did not come off the queue" : "a post with nobody registered was queued");
}
BENCHMARK(BM_UserEventPostDequeue_vs_MutexCondvar)->ArgName("registered")->Arg(1)->Arg(0)->UseRealTime()->MinTime(0.5);

void BM_UserEventPostHandover_vs_MutexCondvar(benchmark::State& state) {
    Oracle* const o = OracleUp();
    if (!Expect(state, o != nullptr, "the oracle did not come up"))
        return;
    CompareUserEventHandovers(state, SetRegistered, [o](int32_t value) { return Post(o, value) == 1; });
}
BENCHMARK(BM_UserEventPostHandover_vs_MutexCondvar)->UseRealTime()->MinTime(0.5);

}  // namespace
