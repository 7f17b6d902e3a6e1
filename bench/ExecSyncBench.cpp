// Queues and notifiers of the execution systems beside the standard
// library: items passed through a bounded queue from an element on one
// system to an element on another, beside two threads sharing a deque under
// a std::mutex with two condition variables; and one notification reaching
// eight parked elements, beside a notify_all to eight threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "data/DataTDServices.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/sync/MechEntry.h"
#include "exec/sync/MechFactory.h"
#include "exec/sync/MechOps.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/OccurrenceManager.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"

namespace {

constexpr int32_t kItems = 1000;    // per transfer
constexpr int32_t kCapacity = 64;  // of both queues
constexpr int32_t kWaiters = 8;

// The application context of every data space here: the operations check
// it as they would a VI's.
int gContext;
ZBContext* BenchContext(VirtualInstrument const*) {
    return reinterpret_cast<ZBContext*>(&gContext);
}

// The execution systems (two of them with threads), the factories and a
// type map whose entry 0 is an int32.
DSTM* SyncUp() {
    static DSTM* const map = [] {
        EnsureStartUpThread();
        GetExecVIServices().viContext = BenchContext;
        RegisterTypeDescFamilies();
        InstallDataTDServices();
        if (InitOccurrences() || InitExec() || StartExecThreads(2) || StartExecThreads(3) ||
            InitQueuesAndNotifiers())
            return static_cast<DSTM*>(nullptr);
        auto* const m = new DSTM();
        return m->AppendEntry(DSTMEntry(TDRInt32(), 0)) ? static_cast<DSTM*>(nullptr) : m;
    }();
    return map;
}

// The data space of the bench thread's own calls.
DSHeader gBenchDS = [] {
    DSHeader h{};
    h.vi = &gContext;
    return h;
}();

DSTM* SyncUpFor(benchmark::State& state) {
    DSTM* const map = SyncUp();
    Expect(state, map != nullptr, "the execution systems or the factories did not come up");
    return map;
}

// The bench thread runs no element, so it asks the factory itself: the
// entry points would register the refnum's release with the cleanup table
// of a VI that is not there.
MgErr ObtainOutsideAnElement(MechFactory* factory, int32_t maximum, int32_t lossy, MagicCookie_t* refnum) {
    uint8_t created = 0;
    return MechGuarded([&] {
        return factory->ObtainMech(MechContextOf(&gBenchDS), nullptr, TDRInt32(), true, &created, refnum, nullptr,
                                   maximum, lossy);
    });
}

uintptr_t Address(CompiledCodeProc code) {
    return reinterpret_cast<uintptr_t>(code);
}

// An element with its relaunch record, as compiled code lays them down;
// each in cache lines of its own, as in the data spaces of two VIs.
struct alignas(64) Actor {
    DSHeader header{};
    RelaunchData record{};
    int32_t datum = 0;
    uint32_t sequence = 0;
    int32_t done = 0;
    bool parked = false;
    Actor(int32_t system, RelaunchProc timeout, CompiledCodeProc code) {
        header.verifier = kDataSpaceTag;
        header.vi = &gContext;
        header.priority = header.ownPriority = 1;
        header.execSystem = system;
        header.execClass = 1;
        header.topElement.ds = &header;
        header.topElement.index = 1;
        header.topElement.resume = Address(code);
        InitRelaunchData(&record, &header.topElement, nullptr, 0, timeout, &datum);
    }
    ~Actor() { UninitRelaunchData(&record); }
    QElement* Element() { return &header.topElement; }
};

// The header is the actor's first member.
Actor& ActorOf(void* qe) {
    return *reinterpret_cast<Actor*>(static_cast<QElement*>(qe)->ds);
}

// What the producer reads apart from what the consumer writes per item.
struct Transfer {
    MagicCookie_t queue = 0;
    std::atomic<int32_t> failures{0};
    alignas(64) int64_t sum = 0;  // of what the consumer received
    // Set by each side as its last act: the consumer can take the last item
    // before the producer has counted it, and a round that started then
    // would reset the count under a producer still looping.
    Signal finished, produced;
};
Transfer* gTransfer = nullptr;

uintptr_t Producer(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    a.parked = false;
    while (a.done < kItems) {
        a.datum = a.done + 1;
        RelaxedStore(a.Element()->resume, Address(&Producer));
        MgErr const r = QueueEnqueue(&a.header, gTransfer->queue, a.Element(), 2, &a.datum, -1, &a.record);
        if (r == 0) {
            a.parked = true;
            return 0;
        }
        if (r != kMechNoWait) {
            gTransfer->failures.fetch_add(1);
            break;
        }
        ++a.done;
    }
    gTransfer->produced.Set();
    return 0;
}

uintptr_t Consumer(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    if (a.parked) {
        a.parked = false;
        if (a.record.wakeStatus == 0) {
            gTransfer->sum += a.datum;
            ++a.done;
        }
    }
    while (a.done < kItems) {
        RelaxedStore(a.Element()->resume, Address(&Consumer));
        MgErr const r = QueueDequeue(&a.header, gTransfer->queue, &a.datum, -1, &a.record, a.Element(), 0);
        if (r == 0) {
            a.parked = true;
            return 0;
        }
        if (r != kMechNoWait) {
            gTransfer->failures.fetch_add(1);
            break;
        }
        gTransfer->sum += a.datum;
        ++a.done;
    }
    gTransfer->finished.Set();
    return 0;
}

// The standard counterpart: a bounded deque, a producer and a consumer thread.
struct StandardTransfer {
    std::mutex mutex;
    std::condition_variable notFull, notEmpty;
    std::deque<int32_t> items;
    Signal goProducer, goConsumer, finished;
    int64_t sum = 0;
    std::atomic<bool> stop{false};
    std::thread producer{[this] {
        for (;;) {
            goProducer.Take();
            if (stop.load())
                return;
            for (int32_t i = 1; i <= kItems; ++i) {
                std::unique_lock<std::mutex> lock(mutex);
                notFull.wait(lock, [this] { return items.size() < static_cast<size_t>(kCapacity); });
                items.push_back(i);
                notEmpty.notify_one();
            }
        }
    }};
    std::thread consumer{[this] {
        for (;;) {
            goConsumer.Take();
            if (stop.load())
                return;
            for (int32_t i = 0; i < kItems; ++i) {
                std::unique_lock<std::mutex> lock(mutex);
                notEmpty.wait(lock, [this] { return !items.empty(); });
                sum += items.front();
                items.pop_front();
                notFull.notify_one();
            }
            finished.Set();
        }
    }};
    ~StandardTransfer() {
        stop.store(true);
        goProducer.Set();
        goConsumer.Set();
        producer.join();
        consumer.join();
    }
};

void BM_QueueProducerConsumer(benchmark::State& state) {
    DSTM* const map = SyncUpFor(state);
    if (!map)
        return;
    Transfer transfer;
    gTransfer = &transfer;
    if (!ExpectNoErr(state, ObtainOutsideAnElement(g_QMF, kCapacity, 0, &transfer.queue), "ObtainMech (queue)"))
        return;
    Actor producer(2, QueueTimeoutWrite, &Producer), consumer(3, QueueTimeoutRead, &Consumer);
    StandardTransfer standard;
    int64_t rounds = 0, standardRounds = 0;
    CompareInBatches(
        state, 1,
        [&] {
            producer.done = consumer.done = 0;
            producer.Element()->resume = Address(&Producer);
            consumer.Element()->resume = Address(&Consumer);
            EnqPrRunQ(3, consumer.Element());
            EnqPrRunQ(2, producer.Element());
            transfer.finished.Take();
            transfer.produced.Take();
            ++rounds;
        },
        [&] {
            standard.goConsumer.Set();
            standard.goProducer.Set();
            standard.finished.Take();
            ++standardRounds;
        });
    QueueRelease1(&gBenchDS, transfer.queue, 0, nullptr, map, -1, nullptr);
    gTransfer = nullptr;
    int64_t const perRound = int64_t{kItems} * (kItems + 1) / 2;
    Expect(state, transfer.failures.load() == 0, "a queue operation failed");
    Expect(state, transfer.sum == rounds * perRound, "the engine's queue lost or doubled an item");
    Expect(state, standard.sum == standardRounds * perRound, "the standard queue lost or doubled an item");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_QueueProducerConsumer)->UseRealTime()->MinTime(1.0);

struct FanOut {
    MagicCookie_t notifier = 0;
    std::atomic<int32_t> remaining{0};
    std::atomic<int32_t> failures{0};
    std::atomic<bool> stop{false};
    Signal all;
    void Ack() {
        if (remaining.fetch_sub(1) == 1)
            all.Set();
    }
};
FanOut* gFanOut = nullptr;

uintptr_t Watcher(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    if (a.parked) {
        a.parked = false;
        if (gFanOut->stop.load() || a.record.wakeStatus != 0)
            return 0;
        a.sequence = a.record.sequence;
        gFanOut->Ack();
    }
    for (;;) {
        RelaxedStore(a.Element()->resume, Address(&Watcher));
        MgErr const r =
            NotifierWait(&a.header, gFanOut->notifier, &a.datum, -1, &a.record, a.Element(), 1, 0, &a.sequence);
        if (r == 0) {
            a.parked = true;
            return 0;
        }
        if (r != kMechNoWait) {
            gFanOut->failures.fetch_add(1);
            return 0;
        }
        gFanOut->Ack();
    }
}

struct StandardFanOut {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t generation = 0;
    bool stop = false;
    std::atomic<int32_t> remaining{0};
    Signal all;
    std::vector<std::thread> threads;
    StandardFanOut() {
        for (int32_t i = 0; i < kWaiters; ++i)
            threads.emplace_back([this] {
                uint64_t seen = 0;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(mutex);
                        cv.wait(lock, [&] { return stop || generation != seen; });
                        if (stop)
                            return;
                        seen = generation;
                    }
                    if (remaining.fetch_sub(1) == 1)
                        all.Set();
                }
            });
    }
    ~StandardFanOut() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        cv.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
};

void BM_NotifierFanOut(benchmark::State& state) {
    DSTM* const map = SyncUpFor(state);
    if (!map)
        return;
    FanOut fan;
    gFanOut = &fan;
    if (!ExpectNoErr(state, ObtainOutsideAnElement(g_NMF, 1, 1, &fan.notifier), "ObtainMech (notifier)"))
        return;
    std::vector<std::unique_ptr<Actor>> watchers;
    for (int32_t i = 0; i < kWaiters; ++i) {
        watchers.push_back(std::make_unique<Actor>(2 + i % 2, NotifierTimeout, &Watcher));
        EnqPrRunQ(2 + i % 2, watchers.back()->Element());
    }
    // Every watcher parked before the first send.
    while (fan.failures.load() == 0) {
        int32_t waiting = 0;
        NotifierStatus(&gBenchDS, fan.notifier, nullptr, &waiting, map, -1, nullptr);
        if (waiting == kWaiters)
            break;
        std::this_thread::yield();
    }
    StandardFanOut standard;
    int32_t value = 0;
    MgErr sendErr = mgNoErr;
    CompareInBatches(
        state, 1,
        [&] {
            fan.remaining.store(kWaiters);
            ++value;
            if (MgErr err = NotifierSend(&gBenchDS, fan.notifier, &value, map, 0))
                sendErr = err;
            else
                fan.all.Take();
        },
        [&] {
            standard.remaining.store(kWaiters);
            {
                std::lock_guard<std::mutex> lock(standard.mutex);
                ++standard.generation;
            }
            standard.cv.notify_all();
            standard.all.Take();
        });
    fan.stop.store(true);
    NotifierRelease1(&gBenchDS, fan.notifier, 0, nullptr, map, -1, nullptr);
    // The released watchers leave their code before their records go.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gFanOut = nullptr;
    ExpectNoErr(state, sendErr, "NotifierSend");
    Expect(state, fan.failures.load() == 0, "a notifier wait failed");
    state.SetItemsProcessed(state.iterations() * kWaiters);
}
BENCHMARK(BM_NotifierFanOut)->UseRealTime()->MinTime(1.0);

}  // namespace
