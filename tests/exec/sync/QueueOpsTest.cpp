// Queue operations on real execution systems: dequeues and previews that
// park their element and are relaunched by an enqueue or a time-out,
// writers parked on a full queue, the ends of an enqueue, flush and status.
#include <gtest/gtest.h>

#include "exec/sync/SyncTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;

// Drives queue calls as elements on execution systems and checks how each one ends. A call that
// answers kMechNoWait was done at once. One that answers 0 has parked its element, which is
// relaunched later with the outcome in record.wakeStatus: 0 for a delivery or free space, 1 for a
// time-out or an abort. The tests build waiters with the two helpers, start them with Run and wait
// until resumed has counted the relaunch before they read the record or the datum.
class QueueOpsTest : public SyncTest {
protected:
    // A nonzero copy selects the preview, which leaves the element in the queue. Both calls
    // deliver into w.datum, so tests read the result the same way. The lambda captures by value
    // because it runs after this helper has returned.
    Waiter& Dequeuer(std::string const& name, int32_t system, MagicCookie_t q, int32_t timeout, int32_t copy = 0) {
        return NewWaiter(name, system, QueueTimeoutRead, [q, timeout, copy](Waiter& w) {
            return copy ? QueuePreview(nullptr, q, &w.datum, timeout, &w.record, w.Element(), 1)
                        : QueueDequeue(nullptr, q, &w.datum, timeout, &w.record, w.Element(), 0);
        });
    }
    Waiter& Enqueuer(std::string const& name, int32_t system, MagicCookie_t q, int32_t value, int32_t timeout = -1) {
        Waiter& e = NewWaiter(name, system, QueueTimeoutWrite, [q, timeout](Waiter& w) {
            return QueueEnqueue(nullptr, q, w.Element(), 2, &w.datum, timeout, &w.record);
        });
        // Filled in after the waiter exists but before Run, since the body passes the address of
        // datum and not a value of its own.
        e.datum = value;
        return e;
    }
};

TEST_F(QueueOpsTest, ADequeueWithTimeOutZeroOnAnEmptyQueueParksAndTimesOut) {
    MagicCookie_t const q = NewQueue(-1);
    // A time-out of 0 is not answered on the spot: the call still parks, gives 0 and reports the
    // time-out through a relaunch.
    Waiter& d = Dequeuer("d", 3, q, 0);
    ASSERT_EQ(Run(d), 0);
    ASSERT_TRUE(WaitFor([&] { return d.resumed.load() == 1; }));
    EXPECT_EQ(d.record.wakeStatus, 1);
    EXPECT_EQ(d.record.refnum, q);
    // Comparing the whole log proves the order and that nothing else was logged: the call gives 0,
    // then a wake with status 1, datum still 0, on system 3.
    EXPECT_EQ(gLog.Events(), (std::vector<std::string>{"d gives 0", "d woke 1 with 0 on 3"}));
    EXPECT_EQ(Readers(g_QMF, q), 0);
}

TEST_F(QueueOpsTest, ATimedDequeueTimesOutThroughItsRecordsProcedure) {
    MagicCookie_t const q = NewQueue(-1);
    Waiter& d = Dequeuer("d", 4, q, 30);
    ASSERT_EQ(Run(d), 0);
    // The reader is counted only until its time-out of 30 runs out, so this check directly follows
    // Run.
    EXPECT_EQ(Readers(g_QMF, q), 1);
    ASSERT_TRUE(WaitFor([&] { return d.resumed.load() == 1; }));
    EXPECT_EQ(d.record.wakeStatus, 1);
    EXPECT_EQ(Readers(g_QMF, q), 0);
    // Nothing left parked: a later enqueue stays in the queue.
    ASSERT_EQ(Enqueue(q, 3), kMechNoWait);
    // Had the timed-out reader stayed linked, the 3 would have gone to it and the queue would be
    // empty here.
    EXPECT_EQ(DequeueNow(q), 3);
}

TEST_F(QueueOpsTest, AnEnqueueRelaunchesAParkedDequeueWithTheElement) {
    MagicCookie_t const q = NewQueue(-1);
    // With a time-out of -1 neither reader gives up, so only an enqueue can wake them. The order
    // of the Run calls is the order in which they are served.
    Waiter& first = Dequeuer("first", 3, q, -1);
    Waiter& second = Dequeuer("second", 4, q, -1);
    ASSERT_EQ(Run(first), 0);
    ASSERT_EQ(Run(second), 0);
    ASSERT_EQ(Enqueue(q, 41), kMechNoWait);
    ASSERT_TRUE(WaitFor([&] { return first.resumed.load() == 1; }));
    EXPECT_TRUE(gLog.Has("first woke 0 with 41 on 3"));
    // Only the first was woken.
    EXPECT_EQ(second.resumed.load(), 0);
    EXPECT_EQ(Readers(g_QMF, q), 1);
    ASSERT_EQ(Enqueue(q, 42), kMechNoWait);
    ASSERT_TRUE(WaitFor([&] { return second.resumed.load() == 1; }));
    EXPECT_TRUE(gLog.Has("second woke 0 with 42 on 4"));
}

TEST_F(QueueOpsTest, TwoPreviewsAndADequeueShareOneEnqueue) {
    MagicCookie_t const q = NewQueue(-1);
    // Previews take a copy and remove nothing, so a single 8 serves both of them and still
    // satisfies the dequeue parked behind them.
    Waiter& p1 = Dequeuer("p1", 3, q, -1, 1);
    Waiter& p2 = Dequeuer("p2", 4, q, -1, 1);
    Waiter& d = Dequeuer("d", 5, q, -1);
    for (Waiter* w : {&p1, &p2, &d})
        ASSERT_EQ(Run(*w), 0);
    ASSERT_EQ(Enqueue(q, 8), kMechNoWait);
    // The three run on different systems and may wake in any order, so only the sum of their
    // counters is awaited.
    ASSERT_TRUE(WaitFor([&] { return p1.resumed + p2.resumed + d.resumed == 3; }));
    for (char const* event : {"p1 woke 0 with 8 on 3", "p2 woke 0 with 8 on 4", "d woke 0 with 8 on 5"})
        EXPECT_TRUE(gLog.Has(event)) << event;
    // Starts at -1 so that the 0 expected below must have been written by QueueStatus.
    int32_t count = -1;
    ASSERT_EQ(QueueStatus(nullptr, q, nullptr, nullptr, nullptr, &count, nullptr, m_map.get(), -1, nullptr, 0),
              mgNoErr);
    EXPECT_EQ(count, 0);
}

TEST_F(QueueOpsTest, AWriterParkedOnAFullQueueIsWokenByADequeue) {
    MagicCookie_t const q = NewQueue(1);
    ASSERT_EQ(Enqueue(q, 1), kMechNoWait);
    Waiter& writer = Enqueuer("writer", 3, q, 2);
    ASSERT_EQ(Run(writer), 0);
    EXPECT_EQ(Writers(q), 1);
    // Taking the 1 frees the only slot. The wake tells the writer about the space but does not
    // store its 2, which is why the body has to run a second time.
    EXPECT_EQ(DequeueNow(q), 1);
    ASSERT_TRUE(WaitFor([&] { return writer.resumed.load() == 1; }));
    EXPECT_EQ(writer.record.wakeStatus, 0);
    EXPECT_EQ(Writers(q), 0);
    // The compiled code enqueues again.
    ASSERT_EQ(Run(writer), kMechNoWait);
    EXPECT_EQ(DequeueNow(q), 2);
}

TEST_F(QueueOpsTest, AParkedWriterTimesOutAndAFlushWakesWritersToRetry) {
    MagicCookie_t const q = NewQueue(1);
    ASSERT_EQ(Enqueue(q, 1), kMechNoWait);
    // This writer gives up after 20, and its 2 never enters the queue: the flush further down
    // returns only the 1.
    Waiter& late = Enqueuer("late", 3, q, 2, 20);
    ASSERT_EQ(Run(late), 0);
    ASSERT_TRUE(WaitFor([&] { return late.resumed.load() == 1; }));
    EXPECT_EQ(late.record.wakeStatus, 1);
    Waiter& retry = Enqueuer("retry", 4, q, 3);
    ASSERT_EQ(Run(retry), 0);
    DSHandle out = nullptr;
    // The flush empties the queue into out and so makes room, which wakes the writer that waits
    // without limit.
    ASSERT_EQ(QueueFlush(nullptr, q, m_map.get(), kIntArray, &out), mgNoErr);
    EXPECT_EQ(Ints(out), (std::vector<int32_t>{1}));
    TDRArray(1, TDRInt32()).DeflateData(&out, 1);
    ASSERT_TRUE(WaitFor([&] { return retry.resumed.load() == 1; }));
    EXPECT_EQ(retry.record.wakeStatus, 0);
    EXPECT_EQ(retry.record.releaseStatus, 0);
}

// Describes one mode for the second enqueue and the order in which 1 and 2 must then come out. The
// name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct EndCase {
    char const* name;
    int32_t mode;
    std::vector<int32_t> order;
};

class EnqueueEnds : public QueueOpsTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EnqueueEnds, ModeTwoAppendsAndEveryOtherModePutsInFront) {
    MagicCookie_t const q = NewQueue(-1);
    ASSERT_EQ(Enqueue(q, 1, 2), kMechNoWait);
    // The queue already holds 1. Mode 2 puts the 2 behind it, giving 1, 2; mode 0 puts it in
    // front, giving 2, 1.
    ASSERT_EQ(Enqueue(q, 2, GetParam().mode), kMechNoWait);
    std::vector<int32_t> got;
    for (int i = 0; i < 2; ++i)
        got.push_back(DequeueNow(q));
    EXPECT_EQ(got, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Modes, EnqueueEnds,
                         testing::Values(EndCase{"Back", 2, {1, 2}}, EndCase{"Front0", 0, {2, 1}},
                                         EndCase{"Front1", 1, {2, 1}}, EndCase{"Front3", 3, {2, 1}}),
                         [](testing::TestParamInfo<EndCase> const& info) { return info.param.name; });

TEST_F(QueueOpsTest, StatusReportsTheQueueAndCopiesItsElements) {
    LStrHandle name = Name("box");
    MagicCookie_t q = 0;
    uint8_t created = 0;
    ASSERT_EQ(QueueObtain(nullptr, &name, m_map.get(), kInt, 1, &created, &q, 5), mgNoErr);
    // Given up before the status call, so the "box" checked below must come from the queue itself.
    Free(&name);
    ASSERT_EQ(Enqueue(q, 4), kMechNoWait);
    ASSERT_EQ(Enqueue(q, 5), kMechNoWait);
    // Each start value differs from the result expected below, so an output that was not written
    // shows up.
    int32_t readers = -1, writers = -1, count = -1, maximum = 0;
    DSHandle out = nullptr;
    ASSERT_EQ(QueueStatus(nullptr, q, &name, &readers, &writers, &count, &maximum, m_map.get(), kIntArray, &out, 1),
              mgNoErr);
    EXPECT_EQ(Text(name), "box");
    EXPECT_EQ((std::vector<int32_t>{readers, writers, count, maximum}), (std::vector<int32_t>{0, 0, 2, 5}));
    EXPECT_EQ(Ints(out), (std::vector<int32_t>{4, 5}));
    // Without the flag the output is reset and the elements stay.
    ASSERT_EQ(QueueStatus(nullptr, q, nullptr, nullptr, nullptr, &count, nullptr, m_map.get(), kIntArray, &out, 0),
              mgNoErr);
    // The array still held 4 and 5 from the first call, so an empty one proves the reset, while
    // the count of 2 proves that the queue kept its elements.
    EXPECT_TRUE(Ints(out).empty());
    EXPECT_EQ(count, 2);
    TDRArray(1, TDRInt32()).DeflateData(&out, 1);
    Free(&name);
}

TEST_F(QueueOpsTest, AnAbortingElementIsRelaunchedAtOnce) {
    MagicCookie_t const q = NewQueue(-1);
    // The wait has no limit and nothing is enqueued, so only the abort flag can end it. The waiter
    // sees the same status 1 as after a time-out.
    Waiter& d = NewWaiter("d", 3, QueueTimeoutRead, [q](Waiter& w) {
        // Asked to abort while it calls: the wait is cut short.
        w.Element()->abort = 1;
        MgErr const r = QueueDequeue(nullptr, q, &w.datum, -1, &w.record, w.Element(), 0);
        // Cleared before returning, so that the flag covers just this one call.
        w.Element()->abort = 0;
        return r;
    });
    ASSERT_EQ(Run(d), 0);
    ASSERT_TRUE(WaitFor([&] { return d.resumed.load() == 1; }));
    EXPECT_EQ(d.record.wakeStatus, 1);
    EXPECT_EQ(Readers(g_QMF, q), 0);
}

// One record through operations done at once, a park, its time-out and a
// park again: each operation leaves the record describing itself.
TEST_F(QueueOpsTest, OneRecordReusedKeepsInStepWithEachOperation) {
    MagicCookie_t const q = NewQueue(1);
    // There is no body here: the test makes the calls itself on the waiter's element and record,
    // for reads and writes alike.
    Waiter& w = NewWaiter("w", 3, QueueTimeoutWrite, nullptr);
    // Run is not used, so the address at which a relaunch enters has to be set by hand.
    RelaxedStore(w.Element()->resume, Address(&Relaunched));
    RelaunchData& r = w.record;
    int32_t a = 1, b = 2, c = 3, out = 0;
    ASSERT_EQ(QueueEnqueue(nullptr, q, w.Element(), 2, &a, -1, &r), kMechNoWait);
    ASSERT_EQ(QueueDequeue(nullptr, q, &out, -1, &r, w.Element(), 0), kMechNoWait);
    EXPECT_EQ(out, 1);
    // Even an operation that never parks must rewrite the destination, or a later delivery could
    // go to the place of an earlier call.
    EXPECT_EQ(r.destination, &out);
    ASSERT_EQ(QueueEnqueue(nullptr, q, w.Element(), 2, &b, -1, &r), kMechNoWait);
    EXPECT_EQ(r.destination, &b);
    EXPECT_EQ(r.copy, 0);
    // Full: the same record parks as a writer and times out.
    ASSERT_EQ(QueueEnqueue(nullptr, q, w.Element(), 2, &c, -1, &r), 0);
    EXPECT_EQ(r.mustWait, 1);
    EXPECT_EQ(Writers(q), 1);
    // The writer waits without limit, so the test calls the time-out procedure directly.
    ASSERT_EQ(QueueTimeoutWrite(&r), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 1; }));
    EXPECT_EQ(Writers(q), 0);
    EXPECT_EQ(r.wakeStatus, 1);
    // The queue still holds the 2, as the 3 in c never got in. The preview must also replace the
    // wakeStatus of 1 left by the time-out.
    ASSERT_EQ(QueuePreview(nullptr, q, &out, -1, &r, w.Element(), 1), kMechNoWait);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(r.wakeStatus, 0);
    EXPECT_EQ(r.copy, 1);
    ASSERT_EQ(QueueDequeue(nullptr, q, &out, -1, &r, w.Element(), 0), kMechNoWait);
    EXPECT_EQ(out, 2);
    // Empty: the record parks as a reader after an operation done at once.
    ASSERT_EQ(QueueDequeue(nullptr, q, &out, -1, &r, w.Element(), 0), 0);
    EXPECT_EQ(Readers(g_QMF, q), 1);
    ASSERT_EQ(Enqueue(q, 9), kMechNoWait);
    // The counter runs on across both parks: the writer's time-out was the first wake, this
    // delivery is the second.
    ASSERT_TRUE(WaitFor([&] { return w.resumed.load() == 2; }));
    EXPECT_EQ(Readers(g_QMF, q), 0);
    // The delivery goes to the destination given in the call, a local here, which therefore has to
    // outlive the park.
    EXPECT_EQ(out, 9);
    EXPECT_EQ(DequeueNow(q), -1);
}

TEST_F(QueueOpsTest, ATimeOutRacingADeliveryWakesTheElementOnce) {
    MagicCookie_t const q = NewQueue(-1);
    for (int round = 0; round < 50; ++round) {
        // Time-outs of 0, 1 and 2 on systems 3 to 6 vary which side wins. Round 5, for example,
        // uses system 4 and time-out 2.
        Waiter& d = Dequeuer("d" + std::to_string(round), 3 + round % 4, q, round % 3);
        ASSERT_EQ(Run(d), 0);
        MgErr const sent = Enqueue(q, round);
        ASSERT_EQ(sent, kMechNoWait);
        ASSERT_TRUE(WaitFor([&] { return d.resumed.load() >= 1; }));
        // Either winner is right. After a time-out the element stayed in the queue and must be
        // taken out, so that the next round starts empty; otherwise it is already in datum.
        if (d.record.wakeStatus == 1)
            EXPECT_EQ(DequeueNow(q), round);
        else
            EXPECT_EQ(d.datum, round);
        // The wait above accepts one wake or more, so a second one is caught here.
        EXPECT_EQ(d.resumed.load(), 1);
    }
}

}  // namespace ZB_FILE_LOCAL
