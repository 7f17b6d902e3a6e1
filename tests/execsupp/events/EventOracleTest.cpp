// The event oracle: queues, registrations and the dispatch of fired events
// to them, with the observers that each delivery wakes.
#include "execsupp/events/EventOracle.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "exec/entry/EntryPointRefs.h"
#include "execsupp/events/EventTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace events_test;

// Held wherever gOrder is touched: Fired appends, Order copies and SetUp clears.
std::mutex gOrderMutex;
std::vector<int32_t> gOrder;  // the queues whose observers fired, in order

// An occurrence observing a queue, counting its firings.
struct Watch {
    // The handler gets this object's address as its data, so a Watch must stay where it was built.
    // That is why the fixture keeps its watches behind unique_ptr.
    explicit Watch(int32_t queue) : queue(queue) {
        occurrence = AllocOccur();
        handler = AllocThreadSafeOccurHdlr(occurrence, Fired, reinterpret_cast<uintptr_t>(this));
        OnOccurrence(handler, 1);
    }
    // Undoes the constructor in reverse. The cancel comes first because the handler still carries
    // a pointer to this object.
    ~Watch() {
        CancelOnOccur(handler);
        DeallocOccurHdlr(handler);
        DeallocOccur(occurrence);
    }
    // Counts the firing, notes the queue in gOrder, takes the optional peek and arms the handler
    // again for the next event. The lock is confined to its own block, so it is not held during
    // the call into the oracle.
    static void Fired(uintptr_t data) {
        auto* const w = reinterpret_cast<Watch*>(data);
        w->fired.fetch_add(1);
        {
            std::lock_guard<std::mutex> lock(gOrderMutex);
            gOrder.push_back(w->queue);
        }
        if (w->peekQueue)
            w->peekedLength = gEventOracle.QueueLength(w->peekQueue);
        OnOccurrence(w->handler, 0);
    }
    int32_t queue;
    Occurrence occurrence = 0;
    OccHandler handler = 0;
    std::atomic<int32_t> fired{0};
    // 0 means no peek, which is free to use because queue indexes start at 1.
    int32_t peekQueue = 0;  // its length when this one fires
    // Starts at -1 so that a peek that found an empty queue, 0, differs from no peek at all.
    int32_t peekedLength = -1;
};

constexpr uint32_t kSource = kUserEventSource;
constexpr uint32_t kType = kUserEventType;
// Code 3 with the filter bit. The bit is what limits delivery to the first direct registration.
constexpr uint32_t kFilterType = kFilterEventBit | 3;

class EventOracleTest : public EventsTest {
protected:
    // Also called by hand from the table-driven dispatch test, so it has to leave nothing of an
    // earlier row behind, gOrder included.
    void SetUp() override {
        EventsTest::SetUp();
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
        std::lock_guard<std::mutex> lock(gOrderMutex);
        gOrder.clear();
    }
    // The watches go first, while the oracle is still up, and Uninit then drops the queues with
    // whatever they hold. Only after that can the live count be expected to be 0.
    void TearDown() override {
        m_watches.clear();
        gEventOracle.Uninit();
        EXPECT_EQ(gLiveEvents.load(), 0) << "every queued event went with its queue";
    }
    // A new queue whose observer is watched.
    int32_t NewQueue() {
        // Uses EXPECT because the ASSERT macros need a function that returns void. On failure the
        // index stays 0 and the test goes on.
        int32_t queue = 0;
        EXPECT_EQ(gEventOracle.CreateQueueObject(&queue, 0, 0), mgNoErr);
        m_watches.push_back(std::make_unique<Watch>(queue));
        EXPECT_EQ(gEventOracle.ObserveQueue(queue, m_watches.back()->occurrence), mgNoErr);
        return queue;
    }
    // Finds the first watch made for the index. After the failure report it still has to return a
    // reference, so at least one watch must exist.
    Watch& WatchOf(int32_t queue) {
        for (auto& w : m_watches)
            if (w->queue == queue)
                return *w;
        ADD_FAILURE() << "no watch of queue " << queue;
        return *m_watches.front();
    }
    // Makes a direct registration: the argument after ref, the callback VI's reference, is 0.
    // Flags, heap and the remaining arguments are left empty.
    static MgErr Register(int32_t queue, uint32_t source, uint32_t type, uint32_t ref) {
        return gEventOracle.RegisterEvent(queue, source, type, 0, 0, nullptr, 0, ref, 0, TDR(), nullptr);
    }
    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    static std::vector<int32_t> Order() {
        std::lock_guard<std::mutex> lock(gOrderMutex);
        return gOrder;
    }
    std::vector<std::unique_ptr<Watch>> m_watches;
};

TEST_F(EventOracleTest, QueueIndexesStartAtOneAndTheEmptyPeekIsDefined) {
    int32_t const a = NewQueue(), b = NewQueue();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // The four outputs start at 9, a value the peek does not give, so each check shows that the
    // output was written even though the queue is empty.
    uint32_t source = 9, flags = 9, time = 9, ref = 9;
    EXPECT_EQ(gEventOracle.PeekFrontEvent(a, &source, &flags, &time, &ref), 0u);
    EXPECT_EQ(source, 0u);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(ref, 0xFFFFFFFFu);
    CapturedReports reports;
    EXPECT_EQ(gEventOracle.GetFrontEventData(a), nullptr);
    EXPECT_TRUE(reports.contains("No Event Data To Return"));
}

// One row: the registrations (queue number, reference) of a key, the event
// dispatched, and what each queue then holds.
struct DispatchRow {
    char const* what;
    uint32_t source, type;
    std::vector<std::pair<int32_t, uint32_t>> regs;  // queue 0, 1 or 2 of the test
    uint32_t eventRef, dispatch;
    // 1 if some direct registration took the event and 0 if none did. It is not a count: the
    // notify row reaches three queues and still gives 1.
    int32_t result;
    std::vector<int32_t> lengths;  // of the three queues
    std::vector<int32_t> order;    // observers fired, by queue number
};

TEST_F(EventOracleTest, DispatchFollowsTheRegistrationsOfTheKey) {
    // In the first row the registrations stand in the order 1, 0, 2, so the filter event goes to
    // queue 1 and stops there, giving lengths 0, 1, 0. Compare the two rows that register queue 0
    // for references 5 and 6: with kSource both registrations stand and the event is queued twice,
    // with source 0 the second counts as a duplicate and it is queued once.
    std::vector<DispatchRow> const rows = {
        {"a filter event reaches the first direct registration only", 0, kFilterType, {{1, 0}, {0, 0}, {2, 0}}, 0, 0,
         1, {0, 1, 0}, {1}},
        {"a notify event reaches all in registration order", kSource, kType, {{2, 0}, {0, 0}, {1, 0}}, 0, 0, 1,
         {1, 1, 1}, {2, 0, 1}},
        {"reference 0 reaches every reference", kSource, kType, {{0, 5}, {1, 6}}, 0, 0, 1, {1, 1, 0}, {0, 1}},
        {"another reference with the dispatch bit clear reaches none", kSource, kType, {{0, 5}, {1, 6}}, 7, 0, 0,
         {0, 0, 0}, {}},
        {"the event's own reference reaches its registration", kSource, kType, {{0, 5}, {1, 6}}, 6, 0, 1,
         {0, 1, 0}, {1}},
        {"dispatch bit 0 reaches every reference", kSource, kType, {{0, 5}, {1, 6}}, 7, kDispatchAnyRef, 1,
         {1, 1, 0}, {0, 1}},
        {"a duplicate registration is added once", kSource, kType, {{0, 5}, {0, 5}}, 5, 0, 1, {1, 0, 0}, {0}},
        {"a queue registered for two references gets the event twice", kSource, kType, {{0, 5}, {0, 6}}, 0, 0, 1,
         {2, 0, 0}, {0, 0}},
        {"source 0 keys compare the queue alone", 0, kNotifyEventBit | 2, {{0, 5}, {0, 6}}, 0, 0, 1, {1, 0, 0},
         {0}},
        {"nobody registered", kSource, kType, {}, 0, 0, 0, {0, 0, 0}, {}},
    };
    for (DispatchRow const& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a freshly initialised oracle, so no registration or queue of the row
        // before can influence it.
        SetUp();
        int32_t const queues[3] = {NewQueue(), NewQueue(), NewQueue()};
        for (auto const& [q, ref] : row.regs)
            ASSERT_EQ(Register(queues[q], row.source, row.type, ref), mgNoErr);
        // A null reference pointer asks about the key as a whole, so the answer depends only on
        // whether the row registered something.
        EXPECT_EQ(gEventOracle.IsEventRegistered(0, row.source, row.type, 0, nullptr), !row.regs.empty());
        // The oracle takes over the event whether or not a queue accepts it. The live count in
        // TearDown also covers the rows that nobody receives.
        EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(row.source, row.type, row.eventRef, 1, row.dispatch), 0),
                  row.result);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gEventOracle.QueueLength(queues[i]), row.lengths[static_cast<std::size_t>(i)]) << "queue " << i;
        std::vector<int32_t> order;
        // Turns indexes back into the row's queue numbers, relying on the three queues being
        // numbered consecutively: with queues[0] at 1, index 3 becomes 2.
        for (int32_t q : Order())
            order.push_back(q - queues[0]);
        EXPECT_EQ(order, row.order);
        TearDown();
    }
    // The last row ended in TearDown, and the framework calls TearDown once more after the body.
    // This gives that call an initialised oracle to take down.
    SetUp();
}

// An application's close events reach only registrations whose reference
// is an application instance other than the main one; no reference here
// names one, so only dispatch bit 1 or another class lets them through.
TEST_F(EventOracleTest, AppInstanceCloseEventsNeedAnAppInstanceReference) {
    struct Row {
        uint32_t type, flags, dispatch;
        // Serves as both the expected dispatch result and the queue length, since a single queue
        // is registered for a single reference.
        int32_t length;
    };
    // The first two rows are held back. The others pass for one reason each: rows three and four
    // by the dispatch bit, row five by flags other than kEventFromApplication, and row six by a
    // different event code.
    Row const rows[] = {
        {kAppInstanceCloseEvent, kEventFromApplication, 0, 0},
        {kAppInstanceCloseFilterEvent, kEventFromApplication, 0, 0},
        {kAppInstanceCloseEvent, kEventFromApplication, kDispatchAnyAppInstance, 1},
        {kAppInstanceCloseFilterEvent, kEventFromApplication, kDispatchAnyAppInstance, 1},
        {kAppInstanceCloseEvent, 2, 0, 1},
        {kNotifyEventBit | 2, kEventFromApplication, 0, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        SCOPED_TRACE(row.flags);
        int32_t const q = NewQueue();
        ASSERT_EQ(gEventOracle.RegisterEvent(q, 0, row.type, row.flags, 0, nullptr, 0, 5, 0, TDR(), nullptr),
                  mgNoErr);
        // The event's own reference is 0, which otherwise reaches every reference. A length of 0
        // is therefore due to the application-instance rule and not to a mismatch with reference
        // 5.
        EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(0, row.type, 0, 1, row.dispatch, row.flags), 0),
                  row.length);
        EXPECT_EQ(gEventOracle.QueueLength(q), row.length);
        // Several rows share a key, so the registration is removed before the next row registers
        // it again.
        EXPECT_EQ(gEventOracle.UnregisterEvent(q, 0, row.type, row.flags, nullptr, 0, 5), mgNoErr);
        EXPECT_EQ(gEventOracle.DestroyQueueObject(q, 0), mgNoErr);
    }
}

TEST_F(EventOracleTest, AnEventHeldByTwoQueuesIsOneObjectFreedOnce) {
    int32_t const a = NewQueue(), b = NewQueue();
    ASSERT_EQ(Register(a, kSource, kType, 0), mgNoErr);
    ASSERT_EQ(Register(b, kSource, kType, 0), mgNoErr);
    EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 42), 0), 1);
    // Two queues hold the event, yet one object is alive: delivery shares the event and does not
    // copy it.
    EXPECT_EQ(gLiveEvents.load(), 1);
    EventD* const inA = gEventOracle.GetFrontEventData(a);
    EventD* const inB = gEventOracle.GetFrontEventData(b);
    ASSERT_NE(inA, nullptr);
    EXPECT_EQ(inA, inB);
    EXPECT_EQ(IntOf(inA), 42);
    // Each GetFrontEventData above made one handler. Ending the handler of queue a takes the event
    // off that queue alone, and the object is freed when queue b lets go as well.
    EXPECT_EQ(gEventOracle.DecrementHandlers(a), 0);
    EXPECT_EQ(gLiveEvents.load(), 1) << "queue b still holds it";
    EXPECT_EQ(gEventOracle.DecrementHandlers(b), 0);
    EXPECT_EQ(gLiveEvents.load(), 0);
}

TEST_F(EventOracleTest, ALateObserverFiresOnceForEveryQueuedEvent) {
    int32_t const q = NewQueue();
    ASSERT_EQ(Register(q, kSource, kType, 0), mgNoErr);
    for (int32_t i = 0; i < 3; ++i)
        gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, i), 0);
    Watch late(q);
    // Observing a queue that already holds events fires the occurrence once per event, here three
    // times, so an observer that comes late misses no wake-up.
    EXPECT_EQ(gEventOracle.ObserveQueue(q, late.occurrence), mgNoErr);
    EXPECT_EQ(late.fired.load(), 3);
    // A second attempt is refused with 1 and does not repeat the three firings.
    EXPECT_EQ(gEventOracle.ObserveQueue(q, late.occurrence), 1) << "it observes already";
    EXPECT_EQ(late.fired.load(), 3);
    EXPECT_EQ(gEventOracle.UnobserveQueue(q, late.occurrence), mgNoErr);
    gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 3), 0);
    EXPECT_EQ(late.fired.load(), 3);
    // The queue's own watch saw the three early events and the fourth, while the late one stopped
    // at 3 after it was removed.
    EXPECT_EQ(WatchOf(q).fired.load(), 4);
}

TEST_F(EventOracleTest, TheFrontEventStaysUntilItsLastHandlerIsDone) {
    int32_t const q = NewQueue();
    ASSERT_EQ(Register(q, kSource, kType, 0), mgNoErr);
    gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 1), 0);
    gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 2), 0);
    // Each call adds a handler to the same front event, so the next two lines leave the count at
    // 2. The first decrement gives 1 and keeps both events queued; the second gives 0 and removes
    // the front.
    EventD* const first = gEventOracle.GetFrontEventData(q);
    EXPECT_EQ(gEventOracle.GetFrontEventData(q), first);
    EXPECT_EQ(gEventOracle.DecrementHandlers(q), 1);
    EXPECT_EQ(gEventOracle.QueueLength(q), 2);
    EXPECT_EQ(gEventOracle.DecrementHandlers(q), 0);
    EXPECT_EQ(IntOf(gEventOracle.GetFrontEventData(q)), 2);
    // Ends the handler that the previous line began by fetching event 2, which empties the queue.
    EXPECT_EQ(gEventOracle.DoneProcessing(q, nullptr), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(q), 0);
    CapturedReports reports;
    // Without a handler the result is also 0, so the report is what tells this case from a normal
    // last decrement. An invalid queue gives -1 instead.
    EXPECT_EQ(gEventOracle.DecrementHandlers(q), 0);
    EXPECT_TRUE(reports.contains("Decrement Handlers called on queue with no handlers"));
}

TEST_F(EventOracleTest, DestroyingAQueueWithAnActiveHandlerKeepsItsFrontEventAndReusesTheIndexAfter) {
    int32_t const q = NewQueue();
    ASSERT_EQ(Register(q, kSource, kType, 0), mgNoErr);
    for (int32_t i = 1; i <= 3; ++i)
        gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, i), 0);
    // Makes one handler active, which is what turns the destruction below into a pending one.
    EventD* const front = gEventOracle.GetFrontEventData(q);
    ASSERT_EQ(gEventOracle.UnregisterEvent(q, kSource, kType, 0, nullptr, 0, 0), mgNoErr);
    {
        CapturedReports reports;
        // Events 2 and 3 are dropped at once, while event 1 stays for its handler. Length and live
        // count both fall from 3 to 1, and the pointer in front remains valid.
        EXPECT_EQ(gEventOracle.DestroyQueueObject(q, 1), mgNoErr);
        EXPECT_TRUE(reports.contains("WARNING: destroying QueueObject with numHandlers==1 (> 0), force=1"));
    }
    EXPECT_EQ(gEventOracle.QueueState(q), kQueueDestroyPending);
    EXPECT_EQ(gEventOracle.QueueLength(q), 1);
    EXPECT_EQ(IntOf(front), 1) << "the handler's event is still valid";
    EXPECT_EQ(gLiveEvents.load(), 1);
    int32_t other = 0;
    ASSERT_EQ(gEventOracle.CreateQueueObject(&other, 0, 0), mgNoErr);
    EXPECT_NE(other, q) << "not reused while its handler works";
    // The last handler finishes the pending destruction: the kept event is freed and the index
    // becomes available again.
    EXPECT_EQ(gEventOracle.DecrementHandlers(q), 0);
    EXPECT_EQ(gEventOracle.QueueState(q), kQueueFree);
    EXPECT_EQ(gLiveEvents.load(), 0);
    int32_t reused = 0;
    ASSERT_EQ(gEventOracle.CreateQueueObject(&reused, 0, 0), mgNoErr);
    EXPECT_EQ(reused, q);
    EXPECT_EQ(gEventOracle.QueueState(q), kQueueInUse);
}

TEST_F(EventOracleTest, AQueueGivenBackWhileStillRegisteredTakesNothingForItsNextOwner) {
    int32_t const q = NewQueue();
    ASSERT_EQ(Register(q, kSource, kType, 0), mgNoErr);
    // The registration is deliberately left in place, so the oracle still has an entry that names
    // a queue no longer in use.
    ASSERT_EQ(gEventOracle.DestroyQueueObject(q, 0), mgNoErr);
    ASSERT_EQ(gEventOracle.QueueState(q), kQueueFree);
    // The stale entry does not count as a receiver: the result is 0 and the event is freed at
    // once, not kept for whoever gets the index next.
    EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 1), 0), 0);
    EXPECT_EQ(gLiveEvents.load(), 0);
    int32_t reused = 0;
    ASSERT_EQ(gEventOracle.CreateQueueObject(&reused, 0, 0), mgNoErr);
    ASSERT_EQ(reused, q);
    EXPECT_EQ(gEventOracle.QueueLength(q), 0) << "no event of the old owner's registration";
    EXPECT_EQ(gEventOracle.UnregisterEvent(q, kSource, kType, 0, nullptr, 0, 0), mgNoErr);
}

TEST_F(EventOracleTest, FlushesRemoveBySourceAndSpareTheHandledFront) {
    int32_t const q = NewQueue();
    ASSERT_EQ(Register(q, kSource, kType, 0), mgNoErr);
    ASSERT_EQ(Register(q, kNotifierEventSource, kType, 0), mgNoErr);
    gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 1), 0);
    gEventOracle.DispatchEvent(NewCountedEvent(kNotifierEventSource, kType, 0, 2), 0);
    gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 3), 0);
    // Of the events 1, 2 and 3 only number 2 has this source, so 1 and 3 remain in their order.
    EXPECT_EQ(gEventOracle.FlushQueue(q, kNotifierEventSource), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(q), 2);
    // Called for its effect: event 1 now has a handler, so the next flush may remove event 3 but
    // not event 1.
    gEventOracle.GetFrontEventData(q);
    EXPECT_EQ(gEventOracle.FlushQueue(q, kSource), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(q), 1) << "the handled front stays";
    EXPECT_EQ(gEventOracle.QueueState(q), kQueueInUse) << "only a flush of everything marks it for destruction";
    {
        CapturedReports reports;
        // The report does not stop the delivery. Event 4 is queued behind the handled event 1, and
        // is the one left after the decrement below.
        gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 4), 0);
        EXPECT_TRUE(reports.contains("QueueRefEvent leak"));
    }
    EXPECT_EQ(gEventOracle.DecrementHandlers(q), 0);
    EXPECT_EQ(gEventOracle.QueueLength(q), 1);
    // Source 0 matches every source. With no handler active, nothing is spared and the queue ends
    // up empty.
    EXPECT_EQ(gEventOracle.FlushQueue(q, 0), mgNoErr);
    EXPECT_EQ(gEventOracle.QueueLength(q), 0);
}

TEST_F(EventOracleTest, UnregisteringRemovesTheKeyWithItsLastRegistration) {
    int32_t const a = NewQueue(), b = NewQueue();
    ASSERT_EQ(Register(a, kSource, kType, 5), mgNoErr);
    ASSERT_EQ(Register(b, kSource, kType, 6), mgNoErr);
    // The pointer passes in the reference to look for: 6 is found through queue b, while 7 belongs
    // to neither registration.
    uint32_t ref = 6;
    EXPECT_TRUE(gEventOracle.IsEventRegistered(0, kSource, kType, 0, &ref));
    EXPECT_EQ(ref, 6u);
    ref = 7;
    EXPECT_FALSE(gEventOracle.IsEventRegistered(0, kSource, kType, 0, &ref));
    // Queue a is registered with 5, so nothing matches. That still returns mgNoErr, and the key
    // remaining registered after queue b has gone shows that the entry of a was untouched.
    EXPECT_EQ(gEventOracle.UnregisterEvent(a, kSource, kType, 0, nullptr, 0, 6), mgNoErr) << "no such reference";
    EXPECT_EQ(gEventOracle.UnregisterEvent(b, kSource, kType, 0, nullptr, 0, 6), mgNoErr);
    EXPECT_TRUE(gEventOracle.IsEventRegistered(0, kSource, kType, 0, nullptr));
    EXPECT_EQ(gEventOracle.UnregisterEvent(a, kSource, kType, 0, nullptr, 0, 5), mgNoErr);
    EXPECT_FALSE(gEventOracle.IsEventRegistered(0, kSource, kType, 0, nullptr));
    // The first argument selects a table. An unknown one is answered with false.
    EXPECT_FALSE(gEventOracle.IsEventRegistered(3, kSource, kType, 0, nullptr)) << "no such table";
}

TEST_F(EventOracleTest, BadQueuesAndPanelRegistrationsChangeNothing) {
    int32_t const q = NewQueue();
    // One below the first valid index, a negative one, and one past the queues that exist.
    for (int32_t bad : {0, -1, 99}) {
        SCOPED_TRACE(bad);
        CapturedReports reports;
        EXPECT_EQ(gEventOracle.ObserveQueue(bad, WatchOf(q).occurrence), 1);
        EXPECT_EQ(gEventOracle.UnobserveQueue(bad, WatchOf(q).occurrence), 1);
        EXPECT_EQ(Register(bad, kSource, kType, 0), 1);
        EXPECT_EQ(gEventOracle.UnregisterEvent(bad, kSource, kType, 0, nullptr, 0, 0), 1);
        EXPECT_EQ(gEventOracle.DestroyQueueObject(bad, 0), 1);
        // Differs from the other calls, which return 1: a handler count may well be 1, so only a
        // negative number can mean failure here.
        EXPECT_EQ(gEventOracle.DecrementHandlers(bad), -1);
        EXPECT_EQ(gEventOracle.FlushQueue(bad, 0), 1);
        EXPECT_TRUE(reports.contains("Trying to observe invalid queue"));
        EXPECT_TRUE(reports.contains("Trying to unobserve invalid queue"));
        EXPECT_TRUE(reports.contains("Registering an event with an invalid queue"));
        EXPECT_TRUE(reports.contains("Unregistering an event with an invalid queue"));
    }
    // Just a non-null value for the heap argument, since the registration is expected to be
    // refused.
    UHandle const heap = reinterpret_cast<UHandle>(&m_watches);
    EXPECT_EQ(gEventOracle.RegisterEvent(q, 0, kType, 0, 0, heap, 0, 0, 0, TDR(), nullptr), mgNotSupported);
    // With a null heap, the nonzero argument after it is enough to be refused in the same way.
    EXPECT_EQ(gEventOracle.RegisterEvent(q, 0, kType, 0, 0, nullptr, 1, 0, 0, TDR(), nullptr), mgNotSupported);
    EXPECT_FALSE(gEventOracle.IsEventRegistered(0, 0, kType, 0, nullptr));
}

TEST_F(EventOracleTest, ACallbackWhoseVICannotBeOpenedIsNotRegistered) {
    int32_t const q = NewQueue();
    // No VI answers to reference 1234, and the failure has to leave the key out of the table, as
    // the next line checks.
    EXPECT_NE(gEventOracle.RegisterEvent(q, kSource, kType, 0, 0, nullptr, 0, 0, 1234, TDR(), nullptr), mgNoErr);
    EXPECT_FALSE(gEventOracle.IsEventRegistered(0, kSource, kType, 0, nullptr));
}

TEST_F(EventOracleTest, TheRegisteringThreadDoesNotLockAgain) {
    int32_t const q = NewQueue();
    // From here to EndRegistration this thread holds the registration lock. The calls between must
    // recognise that and not wait for it, so a mistake there may show up as a hang and not as a
    // failed expectation.
    gEventOracle.BeginRegistration();
    ASSERT_EQ(Register(q, 1, kType, 0), mgNoErr);
    EXPECT_TRUE(gEventOracle.IsEventRegistered(0, 1, kType, 0, nullptr));
    EXPECT_EQ(gEventOracle.UnregisterEvent(q, 1, kType, 0, nullptr, 0, 0), mgNoErr);
    gEventOracle.EndRegistration();
    EXPECT_FALSE(gEventOracle.IsEventRegistered(0, 1, kType, 0, nullptr));
}

// VI references as the entry points of callback VIs see them: reference 77
// names a VI whose clones open as reference 78 with a header of their own.
class CallbackVIs {
public:
    CallbackVIs() {
        EntryPointRefServices& s = GetEntryPointRefServices();
        // Saves the whole service table and replaces four entries. The destructor puts the saved
        // table back, and copying is disabled because a second object would restore it too.
        m_saved = s;
        s.resolveVIRef = [](uint32_t ref) { return ref == 77 || ref == 78 ? FakeVI() : nullptr; };
        // Opening gives 78 for whichever reference is registered, so the clone's reference can be
        // told from the original 77.
        s.openVIRef = [](VirtualInstrument*, uint32_t, uint32_t* ref) {
            *ref = 78;
            return MgErr{mgNoErr};
        };
        s.viRefHeader = [](uint32_t, DSHeader** header) {
            // Static because the caller keeps using the address after the lambda returns.
            static DSHeader h{};
            *header = &h;
            return MgErr{mgNoErr};
        };
        s.releaseVIRef = [](uint32_t) { return MgErr{mgNoErr}; };
    }
    ~CallbackVIs() { GetEntryPointRefServices() = m_saved; }
    CallbackVIs(CallbackVIs const&) = delete;
    CallbackVIs& operator=(CallbackVIs const&) = delete;

private:
    // Gives a non-null pointer that is the same on each call. It points at a plain int, so it may
    // be compared but not used as a VI.
    static VirtualInstrument* FakeVI() {
        static int token;
        return reinterpret_cast<VirtualInstrument*>(&token);
    }
    EntryPointRefServices m_saved;
};

TEST_F(EventOracleTest, CallbackRegistrationsGetTheEventAfterEveryDirectOne) {
    CallbackVIs const vis;
    int32_t const callback = NewQueue(), direct = NewQueue(), later = NewQueue();
    // Reference 77 makes this a callback registration. It is registered first on purpose, so that
    // being served last cannot be put down to registration order.
    ASSERT_EQ(gEventOracle.RegisterEvent(callback, kSource, kType, 0, 0, nullptr, 0, 0, 77, TDR(), nullptr),
              mgNoErr);
    ASSERT_EQ(Register(direct, kSource, kType, 0), mgNoErr);
    // When the direct queue's observer fires, it records the length of the callback queue. A
    // recorded 0 proves that the callback had not been served by then.
    WatchOf(direct).peekQueue = callback;
    CapturedReports reports;
    EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 1), 0), 1);
    EXPECT_EQ(WatchOf(direct).peekedLength, 0) << "the callback queue had nothing yet";
    EXPECT_EQ(gEventOracle.QueueLength(callback), 1);
    EXPECT_EQ(WatchOf(callback).fired.load(), 0) << "a callback's queue wakes no observer";
    EXPECT_TRUE(reports.contains("Occurrences present for callback event handler"));

    // The callback's delivery does not count as a queue taking the event.
    ASSERT_EQ(gEventOracle.UnregisterEvent(direct, kSource, kType, 0, nullptr, 0, 0), mgNoErr);
    // The result is 0 although the callback queue grows from 1 to 2, since only direct
    // registrations count.
    EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, 0, 2), 0), 0);
    EXPECT_EQ(gEventOracle.QueueLength(callback), 2);

    // A filter event: the callback registration before the first direct
    // one gets it too; the direct one after does not.
    for (int32_t q : {callback, direct, later})
        ASSERT_EQ(gEventOracle.RegisterEvent(q, kSource, kFilterType, 0, 0, nullptr, 0, 0, q == callback ? 77 : 0,
                                             TDR(), nullptr),
                  mgNoErr);
    // Registered in the order callback, direct, later. The callback queue goes from 2 to 3, direct
    // from 1 to 2, and later gets nothing because the first direct registration ends the delivery.
    EXPECT_EQ(gEventOracle.DispatchEvent(NewCountedEvent(kSource, kFilterType, 0, 3), 0), 1);
    EXPECT_EQ(gEventOracle.QueueLength(callback), 3);
    EXPECT_EQ(gEventOracle.QueueLength(direct), 2);
    EXPECT_EQ(gEventOracle.QueueLength(later), 0);
    for (int32_t q : {callback, direct, later})
        EXPECT_EQ(gEventOracle.UnregisterEvent(q, kSource, kFilterType, 0, nullptr, 0, 0), mgNoErr);
    // Removed inside the body, while the replaced VI services are still installed; vis restores
    // the real ones when the body ends.
    EXPECT_EQ(gEventOracle.UnregisterEvent(callback, kSource, kType, 0, nullptr, 0, 0), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
