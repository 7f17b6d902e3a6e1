// A user event posted through its refnum (the post slot's routine) and
// taken off the one registered queue, and the same post with nobody
// registered (one jar and one registration look-up, no copy), beside a
// std::mutex and condition variable handing the same int32 payload, in a
// block of its own, from one side to the other, all on one thread; and the
// same post taken off by a thread waiting on the queue beside the mutex and
// condition variable handing it to another thread.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>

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

constexpr int kBatch = 256;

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

// One value in a block of its own, handed over under a mutex and taken
// once the condition variable says it is there.
class Handoff {
public:
    int32_t PostAndTake(int32_t value) {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_item = std::make_unique<int32_t>(value);
        }
        m_ready.notify_one();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_item != nullptr; });
        std::unique_ptr<int32_t> const item = std::move(m_item);
        return *item;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::unique_ptr<int32_t> m_item;
};

void BM_UserEventRefnumPost_vs_MutexCondvar(benchmark::State& state) {
    Setup* const s = SetupUp();
    if (!Expect(state, s != nullptr, "the user event did not come up"))
        return;
    bool const registered = state.range(0) != 0;
    if (!ExpectNoErr(state, SetRegistered(s, s->queue, registered), "the registration"))
        return;
    Handoff standard;
    int32_t n = 0, failures = 0;
    int64_t sum = 0;
    CompareInBatches(
        state, kBatch,
        [&] {
            ++n;
            if (UserEventPost(s->refnum, &s->map, 0, &n) != mgNoErr)
                ++failures;
            else if (registered && TakeUserEventValue(s->queue) != n)
                ++failures;
        },
        [&] { sum += standard.PostAndTake(++n); });
    SetRegistered(s, s->queue, false);
    benchmark::DoNotOptimize(sum);
    Expect(state, failures == 0 && gEventOracle.QueueLength(s->queue) == 0,
           registered ? "a posted value did not come off the queue" : "a post with nobody registered was queued");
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
