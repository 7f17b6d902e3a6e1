// Producers and consumers of a bounded queue on four execution systems and
// a notifier fanned out to sixteen waiters, all with random time-outs:
// every item arrives exactly once, every waiter sees the last notification
// with its stamps rising, and no lock is ever taken out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "exec/sync/SyncTestSupport.h"
#include "manager/time/TimeManager.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;

// Loads one bounded queue and one notifier with actors whose code is entered again from the top
// after each park. An actor returns 0 when a call parks it, and on the next entry its pending flag
// and the record's wakeStatus tell how that wait ended. Producers then retry their item, consumers
// count what was delivered, and watchers check stamps and values. The test starts the actors only
// after registering them all, sends the notifications, follows progress through the counters in
// Shared and finally releases the queue to end the consumers.
constexpr int32_t kItemsPerProducer = 1500;
constexpr int32_t kProducers = 2;
constexpr int32_t kNotifications = 300;
constexpr int32_t kFanOut = 16;

// Holds everything that must survive a park, because the actor's function returns and loses its
// locals each time.
struct Actor {
    TestHeader header;
    RelaunchData record{};
    int32_t datum = 0;
    uint32_t sequence = 0;
    bool pending = false;
    int32_t next = 0, end = 0;
    uint32_t lastSeen = 0;
    int32_t lastValue = 0;
    bool ordered = true;
    std::minstd_rand random;
    Actor(int32_t system, RelaunchProc timeout, uint32_t seed) : random(seed) {
        header.h.execSystem = system;
        header.h.execClass = 1;
        // Ties the record to this element and to datum, the place where deliveries arrive, so an
        // Actor must stay at one address.
        EXPECT_EQ(InitRelaunchData(&record, header.Top(), nullptr, 0, timeout, &datum), mgNoErr);
    }
    ~Actor() { UninitRelaunchData(&record); }
    // The remainder is 0 to 3, so the result is -1 to 2, and -1 waits without limit.
    int32_t Timeout() { return static_cast<int32_t>(random() % 4) - 1; }  // -1 to 2 ms
};

struct Shared {
    MagicCookie_t queue = 0;
    MagicCookie_t notifier = 0;
    // One counter per item, indexed by the item's value. The counters are atomic because consumers
    // on two systems add to them.
    std::vector<std::atomic<int32_t>> received;
    std::atomic<int32_t> consumed{0};
    std::atomic<int32_t> finished{0};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> unexpected{0};
    explicit Shared(size_t items) : received(items) {}
};

// The actor functions receive just the element, so they reach the common state through this
// pointer. It has to be set before the first actor is queued.
Shared* gShared = nullptr;
std::map<QElement const*, Actor*> gActors;  // filled before any actor runs

Actor& ActorOf(void* qe) {
    return *gActors.at(static_cast<QElement*>(qe));
}

// The item number advances only once an enqueue is done. If the call for item 7 parks, next stays
// 7 and the following entry offers 7 again, whether space or a time-out caused the wake.
uintptr_t Produce(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    auto* const e = static_cast<QElement*>(qe);
    a.pending = false;  // after a wake (space or time-out) the same item again
    while (a.next < a.end) {
        a.datum = a.next;
        RelaxedStore(e->resume, Address(&Produce));
        MgErr const r = QueueEnqueue(nullptr, gShared->queue, e, 2, &a.datum, a.Timeout(), &a.record);
        if (r == 0) {
            a.pending = true;
            return 0;
        }
        // Other answers are counted, but the item is still passed over, so the loop reaches its
        // end.
        if (r != kMechNoWait)
            gShared->unexpected.fetch_add(1);
        ++a.next;
    }
    gShared->finished.fetch_add(1);
    return 0;
}

// Serves both paths of a dequeue, done at once or delivered by a wake. The range is checked before
// indexing, and a value outside it does not count as consumed.
void Received(int32_t value) {
    if (value < 0 || static_cast<size_t>(value) >= gShared->received.size()) {
        gShared->unexpected.fetch_add(1);
        return;
    }
    gShared->received[static_cast<size_t>(value)].fetch_add(1);
    gShared->consumed.fetch_add(1);
}

uintptr_t Consume(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    auto* const e = static_cast<QElement*>(qe);
    // Unlike a producer, a woken consumer has nothing to repeat: the item is already in datum.
    // After a time-out datum holds nothing new and must not be counted.
    if (a.pending && a.record.wakeStatus == 0)
        Received(a.datum);
    a.pending = false;
    // Takes at most 64 items per entry, so a consumer that always finds items does not hold its
    // system for the whole run.
    for (int32_t budget = 0; budget < 64; ++budget) {
        if (gShared->stop.load()) {
            gShared->finished.fetch_add(1);
            return 0;
        }
        RelaxedStore(e->resume, Address(&Consume));
        MgErr const r = QueueDequeue(nullptr, gShared->queue, &a.datum, a.Timeout(), &a.record, e, 0);
        if (r == 0) {
            a.pending = true;
            return 0;
        }
        // The release of the queue ends a consumer this way, so the answer is not counted as
        // unexpected.
        if (r != kMechNoWait) {
            gShared->finished.fetch_add(1);
            return 0;
        }
        Received(a.datum);
    }
    // Hands back its own address to go on later. Since pending is false by now, the last item is
    // not counted twice.
    return Address(&Consume);
}

// Stamps must rise strictly, with a lastSeen of 0 meaning none yet. Values may stay equal or skip:
// 5 then 9 passes, 9 then 5 does not.
void Seen(Actor& a, uint32_t stamp, int32_t value) {
    if (a.lastSeen && MillisecCmp(stamp, a.lastSeen) <= 0)
        a.ordered = false;
    if (value < a.lastValue)
        a.ordered = false;
    a.lastSeen = stamp;
    a.lastValue = value;
}

uintptr_t Watch(void*, void*, void* qe, void*) {
    Actor& a = ActorOf(qe);
    auto* const e = static_cast<QElement*>(qe);
    if (a.pending && a.record.wakeStatus == 0) {
        // What compiled code does after a wake: the record's stamp is now the last seen.
        Seen(a, a.record.sequence, a.datum);
        // Without this copy the next wait would still name the older stamp and could accept the
        // same notification again.
        a.sequence = a.record.sequence;
    }
    a.pending = false;
    // Ends on the last value sent, not on a number of wakes, since a slow watcher may miss values
    // in between.
    while (a.lastValue < kNotifications) {
        RelaxedStore(e->resume, Address(&Watch));
        MgErr const r = NotifierWait(nullptr, gShared->notifier, &a.datum, a.Timeout(), &a.record, e, 1, 0,
                                     &a.sequence);
        if (r == 0) {
            a.pending = true;
            return 0;
        }
        if (r != kMechNoWait) {
            gShared->unexpected.fetch_add(1);
            break;
        }
        Seen(a, a.sequence, a.datum);
    }
    gShared->finished.fetch_add(1);
    return 0;
}

class SyncStressTest : public SyncTest {
protected:
    Actor& NewActor(int32_t system, RelaunchProc timeout, CompiledCodeProc code) {
        // Seeds are 1, 2, 3 and so on, so each actor repeats its own series of time-outs in every
        // run. The unique_ptr keeps the actor's address fixed while the vector grows.
        m_actors.push_back(std::make_unique<Actor>(system, timeout, static_cast<uint32_t>(m_actors.size() + 1)));
        Actor& a = *m_actors.back();
        gActors[a.header.Top()] = &a;
        a.header.Top()->resume = Address(code);
        return a;
    }
    void TearDown() override {
        SyncTest::TearDown();
        gActors.clear();
        gShared = nullptr;
    }
    std::vector<std::unique_ptr<Actor>> m_actors;
};

TEST_F(SyncStressTest, EveryItemArrivesOnceAndEveryWaiterSeesTheLastNotification) {
    Shared shared(static_cast<size_t>(kProducers * kItemsPerProducer));
    gShared = &shared;
    shared.queue = NewQueue(8);
    shared.notifier = NewNotifier();
    std::vector<Actor*> producers, consumers, watchers;
    for (int32_t i = 0; i < kProducers; ++i) {
        Actor& p = NewActor(3 + i, QueueTimeoutWrite, &Produce);
        // The ranges do not overlap: items 0 to 1499 for the first producer and 1500 to 2999 for
        // the second.
        p.next = i * kItemsPerProducer;
        p.end = p.next + kItemsPerProducer;
        producers.push_back(&p);
    }
    for (int32_t system : {5, 6})
        consumers.push_back(&NewActor(system, QueueTimeoutRead, &Consume));
    for (int32_t i = 0; i < kFanOut; ++i)
        watchers.push_back(&NewActor(3 + i % 4, NotifierTimeout, &Watch));
    // Queued only after all actors exist, because gActors is read without a lock from here on.
    for (auto& a : m_actors)
        EnqPrRunQ(a->header.h.execSystem, a->header.Top());
    for (int32_t value = 1; value <= kNotifications; ++value) {
        ASSERT_EQ(Send(shared.notifier, value), mgNoErr);
        // A short pause after every 16 sends, 18 in all, gives watchers a chance to run between
        // notifications.
        if (value % 16 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int32_t const total = kProducers * kItemsPerProducer;
    ASSERT_TRUE(WaitFor([&] { return shared.consumed.load() >= total; }, std::chrono::seconds(120)));
    // Producers and watchers end by themselves, 18 in total; the two consumers follow after the
    // stop, which makes 20.
    ASSERT_TRUE(WaitFor([&] { return shared.finished.load() == kProducers + kFanOut; }, std::chrono::seconds(60)));
    // The consumers parked without limit come back through the release.
    shared.stop.store(true);
    ASSERT_EQ(QueueRelease1(nullptr, shared.queue, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return shared.finished.load() == kProducers + kFanOut + 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(shared.unexpected.load(), 0);
    EXPECT_EQ(shared.consumed.load(), total);
    int32_t wrong = 0;
    // The total alone could hide an error, as one item lost and another received twice still add
    // up to 3000.
    for (auto const& count : shared.received)
        wrong += count.load() == 1 ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    for (Actor* w : watchers) {
        EXPECT_TRUE(w->ordered);
        EXPECT_EQ(w->lastValue, kNotifications);
    }
}

}  // namespace ZB_FILE_LOCAL
