// The time-slice ticker: the reset's request to yield everywhere, and the
// round-robin countdown of the contexts of systems with work waiting.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecStatusDump.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/ExecTicker.h"
#include "manager/app/DeviceManager.h"
#include "manager/threads/ThreadManager.h"

namespace ZB_FILE_LOCAL {

// Calls the tick routine by hand and watches the yield countdowns of the execution contexts. A
// tick first serves a pending reset request, which sets every countdown to 0. Otherwise it takes 1
// from running contexts of a system whose run queue has elements, at most one context for each
// element waiting. The helpers reach a system's contexts and queue through its run queue record;
// elements queued there belong to vectors in the tests, so Unqueue has to empty the queue before
// those vectors go.
class ExecTickerTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        // Ticks come from the test alone, and no reset an earlier test made
        // waits for one.
        CDSetProc(nullptr);
        CDSetSecondRegister(nullptr);
        SetResetBO(0);
    }
    void TearDown() override {
        for (ExecContext* c : Contexts(2))
            c->running = 0;
        ExecSystemsTest::TearDown();
    }
    static std::vector<ExecContext*> Contexts(int32_t system) {
        PrEQ* const rq = RunQueueOfSystem(system);
        return std::vector<ExecContext*>(rq->firstContext, rq->firstContext + rq->nThreads);
    }
    static std::vector<uint32_t> Countdowns(int32_t system) {
        std::vector<uint32_t> out;
        for (ExecContext const* c : Contexts(system))
            out.push_back(RelaxedLoad(c->yieldCountdown));
        return out;
    }
    static void Queue(int32_t system, std::vector<TestHeader>& elements) {
        PrEQ* const rq = RunQueueOfSystem(system);
        // The lock is held over the whole loop, so another thread that takes it sees either none
        // of the elements or all of them.
        ThMutexLock lock(rq->lock);
        for (TestHeader& e : elements)
            EnQUnprotected(rq->runQ, e.Top());
    }
    static void Unqueue(int32_t system) {
        PrEQ* const rq = RunQueueOfSystem(system);
        ThMutexLock lock(rq->lock);
        while (DeQUnprotected(rq->runQ)) {
        }
    }
};

TEST_F(ExecTickerTest, TheResetRequestStopsEveryContextAtItsNextCheck) {
    // Puts a nonzero countdown into every seventh context, so that the zeros found later are the
    // work of the tick.
    for (int32_t i = 0; i < ExecContextCount(); i += 7)
        RelaxedStore(ExecContextAt(i)->yieldCountdown, 9);
    SetResetBO(1);
    ExecBreakOutRoutine();
    // The tick uses up the request. Left standing, it would set the countdowns to 0 again at each
    // later tick.
    EXPECT_EQ(GetResetBO(), 0);
    for (int32_t i = 0; i < ExecContextCount(); ++i)
        EXPECT_EQ(RelaxedLoad(ExecContextAt(i)->yieldCountdown), 0u) << i;
}

TEST_F(ExecTickerTest, AtMostOneContextAnElementWaitingIsCountedDown) {
    for (ExecContext* c : Contexts(2)) {
        // Only running contexts are counted down, so all four are marked as running.
        c->running = 1;
        RelaxedStore(c->yieldCountdown, 3);
    }
    std::vector<TestHeader> two(2);
    Queue(2, two);
    // Two elements allow two decrements a tick. If the same two contexts were chosen each time,
    // they would be at 0 after three ticks and the fourth would find nothing to take, so the
    // fourth tick proves that the turn moves on to the others.
    for (int tick = 0; tick < 4; ++tick) {
        std::vector<uint32_t> const before = Countdowns(2);
        ExecBreakOutRoutine();
        std::vector<uint32_t> const after = Countdowns(2);
        int32_t decremented = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            // The subtraction is unsigned: a countdown that rose would wrap to a huge difference
            // and fail here too.
            EXPECT_LE(before[i] - after[i], 1u);
            decremented += static_cast<int32_t>(before[i] - after[i]);
        }
        EXPECT_EQ(decremented, 2) << tick;
    }
    Unqueue(2);
    // Six elements are more than the four contexts, so one tick reaches them all, and each by 1
    // only.
    std::vector<TestHeader> six(6);
    Queue(2, six);
    for (ExecContext* c : Contexts(2))
        RelaxedStore(c->yieldCountdown, 1);
    ExecBreakOutRoutine();
    EXPECT_EQ(Countdowns(2), (std::vector<uint32_t>{0, 0, 0, 0}));
    // A countdown at 0 stays there; one more decrement would wrap it to the largest value and
    // postpone the yield almost without end.
    ExecBreakOutRoutine();
    EXPECT_EQ(Countdowns(2), (std::vector<uint32_t>{0, 0, 0, 0}));
    Unqueue(2);
}

TEST_F(ExecTickerTest, IdleOrStoppedSystemsAreNotCountedDown) {
    for (ExecContext* c : Contexts(2))
        RelaxedStore(c->yieldCountdown, 3);
    std::vector<TestHeader> one(1);
    Queue(2, one);
    // An element waits, but no context of the system is running, so there is nothing to make
    // yield.
    ExecBreakOutRoutine();
    EXPECT_EQ(Countdowns(2), (std::vector<uint32_t>{3, 3, 3, 3}));
    Unqueue(2);
    for (ExecContext* c : Contexts(2))
        c->running = 1;
    // Now the contexts run but the queue is empty, so a yield would have nothing to hand over to.
    ExecBreakOutRoutine();
    EXPECT_EQ(Countdowns(2), (std::vector<uint32_t>{3, 3, 3, 3}));
}

TEST_F(ExecTickerTest, TimeCriticalThreadsWaitHard) {
    ExecContext* const critical = Contexts(5).front();
    critical->running = 1;
    RelaxedStore(critical->yieldCountdown, 2);
    std::vector<TestHeader> one(1);
    Queue(5, one);
    // The context runs and work is waiting, which elsewhere is enough for a decrement. While
    // gHardWaitTimeCritical is set, system 5 is left out; with it cleared the next tick takes the
    // countdown from 2 to 1.
    ExecBreakOutRoutine();
    EXPECT_EQ(RelaxedLoad(critical->yieldCountdown), 2u);
    gHardWaitTimeCritical.store(false);
    ExecBreakOutRoutine();
    EXPECT_EQ(RelaxedLoad(critical->yieldCountdown), 1u);
    // The setting is global, and TearDown resets the running marks of system 2 only, so this test
    // puts its own changes back.
    gHardWaitTimeCritical.store(true);
    critical->running = 0;
    Unqueue(5);
}

TEST_F(ExecTickerTest, TheStatusShowsQueuesContextsAndElements) {
    TestHeader waiting(3);
    EnQProtected(RunQueueOfSystem(4), waiting.Top());
    std::string const text = ExecStatusText();
    EXPECT_NE(text.find("ESIdx(0) restPres(F) restSkip(F) dqPending(1) nECs(1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ESIdx(4) restPres(F) restSkip(F) dqPending(0) nECs(4)\n"), std::string::npos);
    // Addresses are printed at full width, two hex digits a byte: 16 digits for 8-byte pointers
    // and 8 otherwise.
    std::string const digits = sizeof(void*) == 8 ? "16" : "8";
    // The run of zeros after curE is a null pointer: the context has no current element.
    std::regex const ui("  thr\\(0x[0-9A-F]{" + digits + "}-F\\) curE\\(0x0{" + digits +
                        "}\\) break\\(0\\) handleOS\\(1\\)");
    EXPECT_TRUE(std::regex_search(text, ui)) << text;
    // The element was queued at priority 3 in a five-level queue, and the line shows that number.
    std::regex const element("  RunQ Pr3 \\(0x[0-9A-F]{" + digits + "}\\)\n");
    EXPECT_TRUE(std::regex_search(text, element)) << text;
    Unqueue(4);
    CapturedReports reports;
    DumpExecStatus();
    EXPECT_TRUE(reports.contains("ESIdx(25) restPres(F) restSkip(F) dqPending(0) nECs(1)"));
}

}  // namespace ZB_FILE_LOCAL
