// A user event posted through its refnum (the post slot's routine) and
// taken off the one registered queue, and the same post with nobody
// registered (one jar and one registration look-up, no copy), beside a
// std::mutex and condition variable handing the same int32 payload, in a
// block of its own, from one side to the other, all on one thread; and the
// same post taken off by a thread waiting on the queue beside the mutex and
// condition variable handing it to another thread.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "UserEventHandover.h"
#include "execsupp/events/EventOracle.h"
#include "execsupp/events/EventRefnumJars.h"
#include "execsupp/events/UserEvents.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

// A user event of int32 values and a queue that may be registered for it.
struct Setup {
    DSTM map;
    MagicCookie_t refnum = 0;
    int32_t queue = 0;
};

Setup* SetupUp() {
    static Setup* const setup = [] {
        EnsureStartUpThread();
        RegisterTypeDescFamilies();
        auto* s = new Setup;
        if (InitOccurrences() || gEventOracle.Init() || InitEventRefnumJars() ||
            s->map.AppendEntry(DSTMEntry(TDRInt32(), 0)) || gEventOracle.CreateQueueObject(&s->queue, 0, 0))
            return static_cast<Setup*>(nullptr);
        s->refnum = UserEventCreate(&s->map, 0);
        return s->refnum ? s : nullptr;
    }();
    return setup;
}

MgErr SetRegistered(Setup* s, int32_t queue, bool on) {
    return on ? gEventOracle.RegisterEvent(queue, kUserEventSource, kUserEventType, 0, 0, nullptr, 0, s->refnum, 0,
                                           TDR(), nullptr)
              : gEventOracle.UnregisterEvent(queue, kUserEventSource, kUserEventType, 0, nullptr, 0, s->refnum);
}

void BM_UserEventRefnumPost_vs_MutexCondvar(benchmark::State& state) {
    Setup* const s = SetupUp();
    if (!Expect(state, s != nullptr, "the user event did not come up"))
        return;
    bool const registered = state.range(0) != 0;
    if (!ExpectNoErr(state, SetRegistered(s, s->queue, registered), "the registration"))
        return;
    CompareUserEventPosts(state, s->queue, registered,
                          [s](int32_t value) { return UserEventPost(s->refnum, &s->map, 0, &value) == mgNoErr; });
    SetRegistered(s, s->queue, false);
}
BENCHMARK(BM_UserEventRefnumPost_vs_MutexCondvar)->ArgName("registered")->Arg(1)->Arg(0)->UseRealTime()->MinTime(0.5);

void BM_UserEventRefnumHandover_vs_MutexCondvar(benchmark::State& state) {
    Setup* const s = SetupUp();
    if (!Expect(state, s != nullptr, "the user event did not come up"))
        return;
    CompareUserEventHandovers(
        state, [s](int32_t queue, bool on) { return SetRegistered(s, queue, on); },
        [s](int32_t value) { return UserEventPost(s->refnum, &s->map, 0, &value) == mgNoErr; });
}
BENCHMARK(BM_UserEventRefnumHandover_vs_MutexCondvar)->UseRealTime()->MinTime(0.5);

}  // namespace
