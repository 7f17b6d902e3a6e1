// Run queues: protected queuing and its wake-ups, the rest queue, the
// conditional reschedule, the way a thread finds work, and where an element
// is queued.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "exec/sched/ElementTracing.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/RunQueue.h"
#include "manager/threads/ThEvent.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// A run queue with contexts of its own, outside the execution systems.
class TestRunQueue {
public:
    // Each context points back at rq, so an element whose owner is one of these contexts leads to
    // this queue. The group stays -1 and keepRunning is 1, since a cleared keepRunning ends a wait
    // in DeqExecQ.
    explicit TestRunQueue(int32_t threads = 1) {
        EXPECT_EQ(InitPrEQ(&rq, 30), mgNoErr);
        for (int32_t i = 0; i < threads; ++i) {
            ExecContext* c = NewExecContext("");
            c->runQueue = &rq;
            c->keepRunning = 1;
            c->threadGroup = -1;
            contexts.push_back(c);
        }
        // Taken only after the loop, because push_back may move the array. The vector must not
        // grow after this line.
        rq.firstContext = contexts.data();
        rq.nThreads = threads;
    }
    // A test joins its threads before this runs, as they use both the contexts and the queue. The
    // contexts go before the queue they point to.
    ~TestRunQueue() {
        for (ExecContext* c : contexts)
            DisposeExecContext(c);
        DisposePrEQ(&rq);
    }
    ExecContext* Context(int32_t i = 0) { return contexts[static_cast<size_t>(i)]; }

    PrEQ rq;
    std::vector<ExecContext*> contexts;
};

// The wake-up procedure takes no argument, so its count lives at file scope and the test resets it
// before use.
std::atomic<int32_t> gWakeUps{0};
void CountWakeUp() {
    gWakeUps.fetch_add(1);
}

class RunQueueTest : public ExecSurroundings {};

TEST_F(RunQueueTest, EnqueuingWakesOnlyWhenAThreadWaits) {
    TestRunQueue t;
    t.rq.wakeUp.store(CountWakeUp);
    gWakeUps.store(0);
    TestHeader a(1);
    EnQProtected(&t.rq, a.Top());
    EXPECT_EQ(gWakeUps.load(), 0);
    // Nobody really sleeps here. Raising the count by hand is enough to make the next enqueuing
    // call the wake-up procedure.
    t.rq.waiting.store(1);
    TestHeader b(1);
    EnQProtected(&t.rq, b.Top());
    EXPECT_EQ(gWakeUps.load(), 1);
    EXPECT_EQ(ExecQCount(t.rq.runQ), 2);
}

TEST_F(RunQueueTest, TwoEqualElementsTakeTurns) {
    TestRunQueue t;
    TestHeader a(1), b(1);
    EnQProtected(&t.rq, b.Top());
    QElement* current = a.Top();
    std::vector<QElement*> ran;
    // The queue starts with b while a runs. Each call swaps the two: b comes out and a goes in,
    // then a comes out and b goes in. After four calls a runs and b is queued.
    for (int i = 0; i < 4; ++i) {
        current = CondSched(&t.rq, current, t.Context());
        ran.push_back(current);
    }
    EXPECT_EQ(ran, (std::vector<QElement*>{b.Top(), a.Top(), b.Top(), a.Top()}));
    EXPECT_EQ(DeQUnprotected(t.rq.runQ), b.Top());
    // The queue is empty by now, so this is the only candidate. It ranks below a, so a keeps
    // running and the count stays 1.
    TestHeader lower(0);
    EnQProtected(&t.rq, lower.Top());
    EXPECT_EQ(CondSched(&t.rq, a.Top(), t.Context()), a.Top());
    EXPECT_EQ(ExecQCount(t.rq.runQ), 1);
}

TEST_F(RunQueueTest, RestingElementsComeBackAtEverySecondReschedule) {
    TestRunQueue t;
    TestHeader running(1), rester(1);
    // Rest finds the queue through the owner's context, so the owner must be set first.
    rester.Top()->owner = t.Context();
    Rest(rester.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 1);
    EXPECT_EQ(ExecQCount(t.rq.restQ), 1);
    // The first call leaves the rest queue alone. The second moves the rester to the run queue and
    // returns it, and the running element is queued in its place.
    EXPECT_EQ(CondSched(&t.rq, running.Top(), t.Context()), running.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 1);
    EXPECT_EQ(CondSched(&t.rq, running.Top(), t.Context()), rester.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 0);
    EXPECT_EQ(ExecQCount(t.rq.restQ), 0);
    EXPECT_EQ(DeQUnprotected(t.rq.runQ), running.Top());
}

TEST_F(RunQueueTest, AnElementBeingResetDoesNotRest) {
    TestRunQueue t;
    TestHeader e(1);
    e.Top()->owner = t.Context();
    // With abort set, Rest puts the element straight into the run queue, and restPresent stays 0.
    e.Top()->abort = 1;
    Rest(e.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 0);
    EXPECT_EQ(ExecQCount(t.rq.runQ), 1);
}

TEST_F(RunQueueTest, AThreadTakesRestingElementsBeforeItSleeps) {
    TestRunQueue t;
    TestHeader e(1);
    e.Top()->owner = t.Context();
    Rest(e.Top());
    // The 1 lets the call sleep, and no other thread could wake it here, so it returns only
    // because the resting element is found first. With 0, as below, an empty queue gives null at
    // once.
    EXPECT_EQ(DeqExecQ(&t.rq, 1, t.Context()), e.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 0);
    EXPECT_EQ(t.rq.waiting.load(), 0);
    EXPECT_EQ(DeqExecQ(&t.rq, 0, t.Context()), nullptr);
}

TEST_F(RunQueueTest, AFilteredThreadIgnoresOtherDataSpaces) {
    TestRunQueue t;
    TestHeader other(4, 3), mine(0, 8);
    EnQProtected(&t.rq, other.Top());
    EnQProtected(&t.rq, mine.Top());
    // The other element was queued first, yet the filter passes over it. The second call gives
    // null though the queue is not empty, and a filter of 0 makes that element available again.
    t.Context()->filter = 8;
    EXPECT_EQ(DeqExecQ(&t.rq, 0, t.Context()), mine.Top());
    EXPECT_EQ(DeqExecQ(&t.rq, 0, t.Context()), nullptr);
    t.Context()->filter = 0;
    EXPECT_EQ(DeqExecQ(&t.rq, 0, t.Context()), other.Top());
}

TEST_F(RunQueueTest, AThreadThatLeavesWorkWakesTheNext) {
    TestRunQueue t(2);
    ExecContext* const sleeper = t.Context(1);
    sleeper->running = 1;
    std::atomic<QElement*> got{nullptr};
    std::thread other([&] { got.store(DeqExecQ(&t.rq, 1, sleeper)); });
    // The sleeper must be counted as waiting before work arrives, or it could take a itself and
    // the expectation on the main thread would fail.
    ASSERT_TRUE(WaitFor([&] { return t.rq.waiting.load() == 1; }));
    TestHeader a(1), b(1);
    {
        // Both elements go in under one lock and by the unprotected call, so that the wake-up is
        // left to the thread that dequeues.
        ThMutexLock lock(t.rq.lock);
        EnQUnprotected(t.rq.runQ, a.Top());
        EnQUnprotected(t.rq.runQ, b.Top());
    }
    // This call takes a and leaves b behind, so it has to wake the sleeper. Without that, the join
    // below would not return.
    EXPECT_EQ(DeqExecQ(&t.rq, 0, t.Context(0)), a.Top());
    other.join();
    EXPECT_EQ(got.load(), b.Top());
    EXPECT_EQ(t.rq.waiting.load(), 0);
}

TEST_F(RunQueueTest, AThreadIsCountedAsWaitingOnceAndStopsWhenTold) {
    TestRunQueue t(1);
    ExecContext* const c = t.Context();
    c->running = 1;
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        EXPECT_EQ(DeqExecQ(&t.rq, 1, c), nullptr);
        done.store(true);
    });
    ASSERT_TRUE(WaitFor([&] { return t.rq.waiting.load() == 1; }));
    // These signals bring no work. After each one the thread must go back to sleep without raising
    // the count to 2 and without returning.
    for (int i = 0; i < 5; ++i)
        ThEventSignal(c->wakeEvent);
    EXPECT_TRUE(WaitFor([&] { return t.rq.waiting.load() == 1 && !done.load(); }));
    // Cleared before the signal: a thread woken first could still read 1 and go back to sleep with
    // no further signal to come.
    RelaxedStore(c->keepRunning, 0);
    ThEventSignal(c->wakeEvent);
    sleeper.join();
    EXPECT_EQ(t.rq.waiting.load(), 0);
}

TEST_F(RunQueueTest, AFinishedSynchronousTargetStopsTheThread) {
    TestRunQueue t;
    TestHeader target(1), work(1);
    EnQProtected(&t.rq, work.Top());
    // Once the target is finished, DeqExecQ returns null although work is queued. It clears
    // keepRunning and leaves the work for other threads.
    t.Context()->syncTarget = target.Top();
    EXPECT_EQ(DeqExecQ(&t.rq, 1, t.Context()), nullptr);
    EXPECT_EQ(t.Context()->keepRunning, 0);
    EXPECT_EQ(ExecQCount(t.rq.runQ), 1);
}

TEST_F(RunQueueTest, TheLeavingThreadGivesBackRestingElements) {
    TestRunQueue t;
    TestHeader rester(1), current(1);
    rester.Top()->owner = t.Context();
    Rest(rester.Top());
    // The resting elements enter the run queue before the thread's current one, so the rester
    // comes out first.
    ReleaseRestAndEnQ(&t.rq, current.Top());
    EXPECT_EQ(t.rq.restPresent.load(), 0);
    EXPECT_EQ(DeQUnprotected(t.rq.runQ), rester.Top());
    EXPECT_EQ(DeQUnprotected(t.rq.runQ), current.Top());
    // The result tells whether the element was in the queue: 0 here, as it was just taken out, and
    // 1 once it is queued again.
    EXPECT_EQ(RemExecQ(&t.rq, current.Top()), 0);
    EnQProtected(&t.rq, current.Top());
    EXPECT_EQ(RemExecQ(&t.rq, current.Top()), 1);
    m_reports.clear();
    EXPECT_EQ(RemExecQ(nullptr, current.Top()), 0);
    EXPECT_TRUE(m_reports.contains("NULL or bad qe or rq in RemExecQ"));
}

class SystemRunQueueTest : public ExecSystemsTest {};

// Each step removes the source that decided the one before, which shows the order of precedence:
// the owner's context, the per-element table, the VI entry's queue, then the class and system in
// the header.
TEST_F(SystemRunQueueTest, AnElementGoesWhereItsContextOrDataSpaceSays) {
    TestRunQueue own, table, entry;
    TestHeader t(1);
    t.h.execClass = 2;
    t.h.execSystem = 8;
    QElement* const e = t.Top();

    e->owner = own.Context();
    EnQRunQ(e);
    EXPECT_EQ(DeQUnprotected(own.rq.runQ), e);

    e->owner = nullptr;
    PrEQ* perElement[3] = {nullptr, nullptr, nullptr};
    // Slot 0 serves the top element. The table wins although the VI entry has a queue too.
    perElement[0] = &table.rq;
    t.h.elementRunQueues = perElement;
    t.h.viEntry.runQueue = &entry.rq;
    EnQRunQ(e);
    EXPECT_EQ(DeQUnprotected(table.rq.runQ), e);

    t.h.elementRunQueues = nullptr;
    EnQRunQ(e);
    EXPECT_EQ(DeQUnprotected(entry.rq.runQ), e);

    t.h.viEntry.runQueue = nullptr;
    EnQRunQ(e);
    EXPECT_EQ(DeQUnprotected(RunQueueOfSystem(8)->runQ), e);
    // With this class the header's own system, still 8, no longer counts. The priority chooses
    // instead: 3 leads to system 4.
    t.h.execClass = kSameAsCallerClass;
    t.h.priority = 3;
    EnQRunQ(e);
    EXPECT_EQ(DeQUnprotected(RunQueueOfSystem(4)->runQ), e);
}

TEST_F(SystemRunQueueTest, SchedulingByNumberChecksTheNumberAndTheElement) {
    TestHeader t(1);
    m_reports.clear();
    EnqPrRunQ(99, t.Top());
    EXPECT_TRUE(m_reports.contains("bad dsExecSystemIndex in EnqPrRunQ! esIdx:99"));
    // A result of 1 means the number was refused, and 0 that the element was queued.
    EXPECT_EQ(ScheduleOnSystem(t.Top(), 99), 1);
    EXPECT_EQ(ScheduleOnSystem(t.Top(), 2), 0);
    EXPECT_EQ(DeQUnprotected(RunQueueOfSystem(2)->runQ), t.Top());

    // The element check is switched on for this part only. The stray element belongs to no header,
    // so it is reported and not queued.
    GetExecSettings().checkQElements.store(true);
    QElement stray{};
    m_reports.clear();
    EnqPrRunQ(2, &stray);
    EXPECT_TRUE(m_reports.contains("NULL or bad QE in EnqPrRunQ! qe:"));
    EXPECT_TRUE(m_reports.contains(", esIdx:2"));
    EXPECT_EQ(ExecQCount(RunQueueOfSystem(2)->runQ), 0);
    GetExecSettings().checkQElements.store(false);

    TestRunQueue entry;
    // The table exists but its slots are null. With -1 for the system, the empty base slot is
    // reported and the element still reaches the VI entry's queue.
    PrEQ* perElement[3] = {};
    t.h.elementRunQueues = perElement;
    t.h.viEntry.runQueue = &entry.rq;
    m_reports.clear();
    EXPECT_EQ(ScheduleOnSystem(t.Top(), -1), 0);
    EXPECT_TRUE(m_reports.contains("Ooops.... the base run Q element should be initialized"));
    EXPECT_EQ(DeQUnprotected(entry.rq.runQ), t.Top());
}

TEST_F(SystemRunQueueTest, WakingTheRestingLeavesExtraSystemsAlone) {
    TestHeader standard(1), extra(1);
    standard.Top()->owner = FirstContextOfSystem(2);
    Rest(standard.Top());
    ExecContext* const lent = GetExtraEC(0);
    ASSERT_NE(lent, nullptr);
    extra.Top()->owner = lent;
    Rest(extra.Top());
    WakeUpRest();
    PrEQ* const rq2 = RunQueueOfSystem(2);
    EXPECT_EQ(rq2->restPresent.load(), 0);
    EXPECT_EQ(DeQUnprotected(rq2->runQ), standard.Top());
    EXPECT_EQ(lent->runQueue->restPresent.load(), 1);
    // Takes the element straight from the rest queue, which also clears restPresent, so the lent
    // context goes back with nothing resting.
    EXPECT_EQ(DeQRest(lent->runQueue, 0), extra.Top());
    EXPECT_EQ(lent->runQueue->restPresent.load(), 0);
    ReturnExtraEC(lent);
}

// The hooks are lambdas without captures, so their counts live at file scope.
std::atomic<int32_t> gStops{0};
std::atomic<int32_t> gSwitches{0};

TEST_F(RunQueueTest, LeavingTheThreadEndsTracingAndProfiling) {
    gStops = 0;
    gSwitches = 0;
    SetTraceVIRunStop([](QElement*) { gStops.fetch_add(1); });
    SetProfileSwitchVI([](QElement*, QElement* to) {
        // No element follows when the thread is left, so the switch goes to null.
        EXPECT_EQ(to, nullptr);
        gSwitches.fetch_add(1);
    });
    TestRunQueue t;
    TestHeader e(1);
    e.Top()->owner = t.Context();
    Rest(e.Top());
    EXPECT_EQ(gStops.load(), 0);
    t.Context()->traceFlags = kTraceFlagTracing;
    Rest(e.Top());
    EXPECT_EQ(gStops.load(), 1);
    EXPECT_EQ(gSwitches.load(), 0);
    // Tracing alone gave a stop and no switch. With profiling added, one call gives both, so the
    // counts become 2 and 1.
    t.Context()->traceFlags = kTraceFlagTracing | kTraceFlagProfiling;
    StopElementTracing(e.Top());
    EXPECT_EQ(gStops.load(), 2);
    EXPECT_EQ(gSwitches.load(), 1);
    SetTraceVIRunStop(nullptr);
    SetProfileSwitchVI(nullptr);
    // The hooks are gone by now, and these calls pass by returning: neither a hook nor an element
    // has to be present.
    StopElementTracing(e.Top());
    StopElementTracing(nullptr);
}

}  // namespace ZB_FILE_LOCAL
