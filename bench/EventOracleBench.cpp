// A user event posted to the event oracle and taken off its queue again,
// with one queue registered and with nobody registered (the post then asks
// the oracle and copies nothing), beside a std::mutex and condition
// variable handing the same int32 payload over, all on one thread;
// and the same post taken off by a thread waiting on the queue beside the
// mutex and condition variable handing it to another thread.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "UserEventHandover.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/EventOracle.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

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

void BM_UserEventPostDequeue_vs_MutexCondvar(benchmark::State& state) {
    Oracle* const o = OracleUp();
    if (!Expect(state, o != nullptr, "the oracle did not come up"))
        return;
    bool const registered = state.range(0) != 0;
    SetRegistered(o->queue, registered);
    CompareUserEventPosts(state, o->queue, registered,
                          [o, registered](int32_t value) { return Post(o, value) == (registered ? 1 : 0); });
    SetRegistered(o->queue, false);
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
