// The threads of the execution systems: their lazy start, the code they run,
// extra systems, contexts lent to foreign threads, and the bounded stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "exec/support/DataSpaceTestSupport.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/dataspace/ExecWaits.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/RunQueue.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformTasks.h"
#include "support/TestThreads.h"
#include "support/VITestSupport.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Runs real threads of the execution systems and watches them from the test thread. A test starts
// a system, puts a code address into an element's resume field and queues the element; the code
// notes what it saw in gSeen, and the test polls with WaitFor until it is there. The globals that
// both sides touch while a test runs are therefore atomic. Headers and data spaces are locals of
// the tests, so a test has to wait until the thread has let go of an element before it returns.
// Counts of live tasks, taken before and after, show whether threads started or ended.
int32_t LiveTasks() {
    int32_t ids[4096];
    return taskIdListGet(ids, 4096);
}

std::string ThreadName(ExecContext const* c) {
    char name[kThNameSize];
    // The context needs a started thread, since c->thread is null until then.
    ThThreadGetName(c->thread, name);
    return name;
}

// What the code of an element saw when it ran.
struct Seen {
    std::atomic<int32_t> runs{0};
    // The -1 sets "has not run" apart from the answers 0 and 1.
    std::atomic<int32_t> inExec{-1};
    std::atomic<int32_t> uiSystem{-1};
    std::atomic<ExecContext*> context{nullptr};
    std::atomic<ZBContext*> viContext{nullptr};
    std::atomic<uint32_t> countdown{0};
};
Seen gSeen;

// Code of an element gets its countdown as the second argument and the element as the third.
// Returning 0 ends the element; any other value is the address to run next.
uintptr_t Record(void*, void* yieldCountdown, void* qe, void*) {
    auto* const yield = static_cast<uint32_t*>(yieldCountdown);
    auto* const element = static_cast<QElement*>(qe);
    gSeen.context.store(GetCurrentEC());
    gSeen.inExec.store(CurrentlyInExec());
    gSeen.uiSystem.store(CurrentECIsUISystem());
    gSeen.viContext.store(GetCurrentExecutingVIContext());
    gSeen.countdown.store(RelaxedLoad(*yield));
    // The thread has to enter itself as owner before it calls the code.
    EXPECT_EQ(element->owner, gSeen.context.load());
    // Counted last, so a test that sees runs at 1 can read the other fields of this run.
    gSeen.runs.fetch_add(1);
    return 0;
}

// Runs three times, giving way after each of the first two.
uintptr_t ThreeSteps(void*, void*, void*, void*) {
    // fetch_add gives the value before the addition: 0 and 1 return the address again, 2 returns
    // 0, which makes three runs.
    return gSeen.runs.fetch_add(1) < 2 ? reinterpret_cast<uintptr_t>(&ThreeSteps) : 0;
}

std::atomic<bool> gRelease{false};
std::atomic<bool> gStuck{false};
uintptr_t StuckUntilReleased(void*, void*, void*, void*) {
    // Tells the test that the thread is now inside this code, so that the stop is not tried too
    // early.
    gStuck.store(true);
    while (!gRelease.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

class ExecThreadsTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        // InstallVIExecServices changes a table that outlives the test, so the old one is kept and
        // put back in TearDown.
        m_saved = GetExecVIServices();
        InstallVIExecServices();
        // Just the run count is reset; the other fields hold old values until Record stores new
        // ones.
        gSeen.runs.store(0);
    }
    void TearDown() override {
        GetExecVIServices() = m_saved;
        ExecSystemsTest::TearDown();
    }
    ExecVIServices m_saved;
};

TEST_F(ExecThreadsTest, NoThreadStartsBeforeItsPriorityAndClassAreUsed) {
    int32_t const before = LiveTasks();
    // The name starts with its length, 4, followed by four characters.
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "m.vi"));
    VirtualInstrument& vi = *viOwned;
    vi.SetVIType(2);
    vi.SetPriority(3);
    vi.SetPrefExecSystem(2);
    // With this flag set, marking the VI has no effect, so the start below finds nothing to do.
    vi.SetVIFlags(0x20000);
    MarkThreadsUsed(&vi);
    StartUsedThreads(5);
    EXPECT_EQ(LiveTasks(), before);
    vi.SetVIFlags(0);
    MarkThreadsUsed(&vi);
    // Marking by itself starts nothing; the threads come with StartUsedThreads.
    EXPECT_EQ(LiveTasks(), before);
    StartUsedThreads(5);
    // Priority 3 of the standard and the instrument i/o class.
    EXPECT_EQ(LiveTasks(), before + 8);
    for (int32_t n : {4, 9}) {
        ExecContext* const first = FirstContextOfSystem(n);
        for (int32_t i = 0; i < 4; ++i) {
            // The contexts of a system lie side by side in ec, beginning at the index of its
            // first.
            ExecContext const* const c = GetExecSystemTables().ec[first->index + i];
            ASSERT_NE(c->thread, nullptr) << n;
            EXPECT_EQ(ThreadName(c), "Zembrol Execution System " + std::to_string(n) + " Thread " + std::to_string(i));
            EXPECT_EQ(AcquireLoad(c->running), 1);
            EXPECT_EQ(c->threadGroup, first->threadGroup);
        }
    }
    EXPECT_EQ(FirstContextOfSystem(3)->thread, nullptr);
    StartUsedThreads(1);
    EXPECT_NE(FirstContextOfSystem(2)->thread, nullptr);
    // Number 26 without the base bits is no system and is refused, whereas system 1 is valid
    // although it has no threads of its own.
    EXPECT_EQ(StartExecThreads(26), mgArgErr);
    EXPECT_EQ(StartExecThreads(1), mgNoErr);
}

TEST_F(ExecThreadsTest, AnElementRunsOnAThreadOfItsSystem) {
    DataServicesScope services;
    ASSERT_EQ(StartExecThreads(2), mgNoErr);
    // Only the address is used, as a value to recognise in gSeen.viContext.
    char contextTag[8];
    auto* const viContext = reinterpret_cast<ZBContext*>(contextTag);
    // The literal must stay in two parts: e is a hexadecimal digit, so in one piece the escape
    // would swallow it.
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "e.vi"), viContext);
    VirtualInstrument& vi = *viOwned;
    auto map = MapOf({});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, &vi, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    QElement* const top = &ds->Header()->topElement;
    top->ds = ds->Header();
    top->index = 1;
    ds->Header()->priority = 1;
    top->resume = reinterpret_cast<uintptr_t>(&Record);
    // The test thread runs no element, so it has no executing VI.
    EXPECT_EQ(GetCurrentExecutingVIContext(), nullptr);
    EnqPrRunQ(2, top);
    ASSERT_TRUE(WaitFor([] { return gSeen.runs.load() == 1; }));
    ExecContext* const ran = gSeen.context.load();
    ASSERT_NE(ran, nullptr);
    EXPECT_EQ(ran->system, 2);
    EXPECT_EQ(gSeen.inExec.load(), 1);
    EXPECT_EQ(gSeen.uiSystem.load(), 0);
    EXPECT_EQ(gSeen.countdown.load(), 1u);
    EXPECT_EQ(gSeen.viContext.load(), viContext);
    // The count rises while Record is still running. The thread clears current afterwards, and not
    // before then may the data space be checked for being idle or be destroyed.
    ASSERT_TRUE(WaitFor([&] { return RelaxedLoad(ran->current) == nullptr; }));
    EXPECT_FALSE(ds->Busy());
    EXPECT_EQ(CurrentlyInExec(), 0);
    // SetInExec returns the previous value, and the last call leaves the thread at 0 again.
    EXPECT_EQ(SetInExec(1), 0);
    EXPECT_EQ(CurrentlyInExec(), 1);
    EXPECT_EQ(SetInExec(0), 1);
}

TEST_F(ExecThreadsTest, AnElementGivingWayRunsAgainUntilItEnds) {
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    TestHeader h(2);
    h.Top()->resume = reinterpret_cast<uintptr_t>(&ThreeSteps);
    EnqPrRunQ(3, h.Top());
    ASSERT_TRUE(WaitFor([] { return gSeen.runs.load() == 3; }));
    // The third run is counted before the thread drops the element. The header is a local, so the
    // test waits for that as well.
    ASSERT_TRUE(WaitFor([&] { return RelaxedLoad(h.Top()->owner->current) == nullptr; }));
    EXPECT_EQ(ExecQCount(RunQueueOfSystem(3)->runQ), 0);
}

TEST_F(ExecThreadsTest, ExtraSystemsStartAndStop) {
    int32_t const before = LiveTasks();
    int32_t const n = StartNewExtraESystem();
    ASSERT_NE(n, -1);
    EXPECT_TRUE(IsExtraSystem(n));
    // An extra system has a single thread.
    EXPECT_EQ(LiveTasks(), before + 1);
    ExecContext* const c = FirstContextOfSystem(n);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->execClass, kEntryPointClass);
    EXPECT_EQ(RunQueueOfSystem(n), c->runQueue);
    // The name uses the low 16 bits, without the base bits of an extra number.
    EXPECT_EQ(ThreadName(c), "Zembrol Execution System " + std::to_string(n & 0xFFFF) + " Thread 0");
    // Extra systems take their context from the same pool that lends contexts to foreign threads.
    EXPECT_EQ(EntryPointContextsLent(), 1);

    TestHeader h(1);
    h.Top()->resume = reinterpret_cast<uintptr_t>(&Record);
    EnqPrRunQ(n, h.Top());
    ASSERT_TRUE(WaitFor([] { return gSeen.runs.load() == 1; }));
    EXPECT_EQ(gSeen.context.load(), c);

    // Its low bits equal those of the running system. Were they alone looked at, this call would
    // stop system n; instead it is refused and the context stays lent.
    int32_t const negativeTwin = n | INT32_MIN;
    EXPECT_EQ(StopExtraESystem(negativeTwin), 1);
    EXPECT_EQ(RunQueueOfSystem(negativeTwin), nullptr);
    EXPECT_EQ(FirstContextOfSystem(negativeTwin), nullptr);
    EXPECT_EQ(EntryPointContextsLent(), 1);
    EXPECT_EQ(StopExtraESystem(n), 0);
    // The task may still be ending when the stop returns, so its disappearance is polled for.
    EXPECT_TRUE(WaitFor([&] { return LiveTasks() == before; }));
    EXPECT_EQ(RunQueueOfSystem(n), nullptr);
    EXPECT_EQ(EntryPointContextsLent(), 0);
    // A standard system cannot be stopped this way, and an extra one cannot be stopped twice.
    EXPECT_EQ(StopExtraESystem(2), 1);
    EXPECT_EQ(StopExtraESystem(n), 1);
}

TEST_F(ExecThreadsTest, AForeignThreadBorrowsAContextAndKeepsIt) {
    std::atomic<ExecContext*> first{nullptr};
    std::atomic<ExecContext*> second{nullptr};
    std::atomic<ExecContext*> afterRelease{nullptr};
    std::thread foreign([&] {
        first.store(GetEntryPointEC());
        second.store(GetEntryPointEC());
        // With 0 the context stays bound to the thread, as GetCurrentEC then shows; with 1 it goes
        // back to the pool.
        ReleaseEntryPointEC(0);
        afterRelease.store(GetCurrentEC());
        ReleaseEntryPointEC(1);
    });
    foreign.join();
    ExecContext* const c = first.load();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->execClass, kEntryPointClass);
    EXPECT_EQ(second.load(), c);
    EXPECT_EQ(afterRelease.load(), c);
    EXPECT_EQ(EntryPointContextsLent(), 0);
    EXPECT_EQ(c->thread, nullptr);
    EXPECT_EQ(RunQueueOfSystem(c->system), nullptr);
    // The test thread already has the user interface context, so it gets that one and borrows
    // nothing.
    EXPECT_EQ(GetEntryPointEC(), UIExecContext());
}

TEST_F(ExecThreadsTest, AWaiterSleepsUntilAContextIsReleased) {
    std::vector<ExecContext*> taken;
    // Empties the pool. The loop ends because GetExtraEC(0) returns null instead of waiting when
    // nothing is left.
    while (ExecContext* c = GetExtraEC(0))
        taken.push_back(c);
    ASSERT_EQ(taken.size(), 128u);
    EXPECT_EQ(GetExtraEC(0), nullptr);
    std::atomic<ExecContext*> got{nullptr};
    std::thread waiter([&] {
        got.store(GetEntryPointEC());
        ReleaseEntryPointEC(1);
    });
    // Returning a context before the waiter is registered would not test the wake-up.
    ASSERT_TRUE(WaitFor([] { return EntryPointContextWaiters() == 1; }));
    // Gives a waiter that wrongly went on time to store a context before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(got.load(), nullptr);
    ReturnExtraEC(taken.back());
    waiter.join();
    EXPECT_EQ(got.load(), taken.back());
    // The waiter has already given this one back, so it must not be returned a second time below.
    taken.pop_back();
    for (ExecContext* c : taken)
        ReturnExtraEC(c);
    EXPECT_EQ(EntryPointContextsLent(), 0);
}

// Waits on an occurrence of its own thread's group the first time it runs.
struct OccurrenceWait {
    // Allocated with the object; the test that creates it has to free it.
    Occurrence occurrence = AllocOccur();
    OccHandler handler = 0;
    std::atomic<bool> armed{false};
};
OccurrenceWait* gWait = nullptr;

// The first run arms the handler and ends, so the thread goes free. The occurrence then queues the
// same element again, and the second run just ends, with the count at 2.
uintptr_t WaitForOccurrence(void*, void*, void* element, void*) {
    if (gSeen.runs.fetch_add(1) == 0) {
        gWait->handler = AllocOccurHdlr(gWait->occurrence, [](uintptr_t e) { EnQRunQ(reinterpret_cast<QElement*>(e)); },
                                        reinterpret_cast<uintptr_t>(element));
        OnOccurrence(gWait->handler, 1);
        // Stored after the handler is set, so a test that sees armed can use the handler and fire
        // the occurrence.
        gWait->armed.store(true);
    }
    return 0;
}

TEST_F(ExecThreadsTest, AnOccurrenceForASystemsThreadWakesIt) {
    ASSERT_EQ(StartExecThreads(5), mgNoErr);
    OccurrenceWait wait;
    gWait = &wait;
    ASSERT_NE(wait.occurrence, 0u);
    TestHeader h(4);
    h.Top()->resume = reinterpret_cast<uintptr_t>(&WaitForOccurrence);
    EnqPrRunQ(5, h.Top());
    ASSERT_TRUE(WaitFor([&] { return wait.armed.load(); }));
    // System 5 has one thread. Once it is counted as waiting it has finished the element, and the
    // occurrence really has to wake it.
    ASSERT_TRUE(WaitFor([&] { return RunQueueOfSystem(5)->waiting.load() == 1; }));
    EXPECT_EQ(gSeen.runs.load(), 1);
    EXPECT_EQ(Occur(wait.occurrence), mgNoErr);
    EXPECT_TRUE(WaitFor([] { return gSeen.runs.load() == 2; }));
    DeallocOccurHdlr(wait.handler);
    DeallocOccur(wait.occurrence);
    // gWait points to a local of this test, so it must not outlast it.
    gWait = nullptr;
}

TEST_F(ExecThreadsTest, OnlyContextsThatMayNotGiveTheirThreadAwayWaitHard) {
    uint32_t const start = MilliSecs();
    // System 2 can give its thread away: the call returns 0 at once, well short of the 50 ms asked
    // for.
    EXPECT_EQ(RealWait(FirstContextOfSystem(2), start, start + 50), 0);
    EXPECT_LT(MillisecCmp(MilliSecs(), start), 40);
    // The one thread of system 5 waits out its time and answers 1, and so does a call without a
    // context.
    ExecContext* const critical = FirstContextOfSystem(5);
    uint32_t const from = MilliSecs();
    EXPECT_EQ(RealWait(critical, from, from + 5), 1);
    EXPECT_GE(MillisecCmp(MilliSecs(), from), 5);
    uint32_t const again = MilliSecs();
    EXPECT_EQ(RealWait(nullptr, again, again + 3), 1);
    EXPECT_GE(MillisecCmp(MilliSecs(), again), 3);
}

TEST_F(ExecThreadsTest, WaitingForADataSpaceEndsWhenNoContextRunsIt) {
    DataServicesScope services;
    auto map = MapOf({});
    OwnedDataSpace ds(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, map.get()));
    ASSERT_NE(ds, nullptr);
    QElement* const e = &ds->Header()->topElement;
    e->ds = ds->Header();
    ExecContext* const c = FirstContextOfSystem(7);
    // No thread of system 7 was started; the test itself makes its first context look as if it ran
    // the data space.
    RelaxedStore(c->current, e);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        WaitForDataSpaceIdle(ds.get());
        done.store(true);
    });
    // Long enough for a wait that ends too early to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done.load());
    RelaxedStore(c->current, nullptr);
    waiter.join();
    EXPECT_TRUE(done.load());
}

// Built on ExecSurroundings, so these tests call InitExec and FinishExec themselves.
class FinishExecTest : public ExecSurroundings {};

TEST_F(FinishExecTest, EveryStartedThreadIsJoined) {
    int32_t const before = LiveTasks();
    ASSERT_EQ(InitExec(), mgNoErr);
    for (int32_t n : {2, 5, 12})
        ASSERT_EQ(StartExecThreads(n), mgNoErr);
    int32_t const extra = StartNewExtraESystem();
    ASSERT_NE(extra, -1);
    // In order: system 2, system 5, system 12, the extra system and the countdown thread, 11 tasks
    // in all.
    EXPECT_EQ(LiveTasks(), before + 4 + 1 + 4 + 1 + 1);  // and the countdown thread
    CapturedReports reports;
    FinishExec();
    EXPECT_EQ(LiveTasks(), before);
    EXPECT_TRUE(reports.contains("FINISH EXEC: Start"));
    EXPECT_TRUE(reports.contains("FINISH EXEC: Completed"));
    EXPECT_FALSE(reports.contains("did not stop"));
    EXPECT_EQ(UIExecContext(), nullptr);
    EXPECT_EQ(GetCurrentEC(), nullptr);
    // The address stays valid after the stop, but the entries behind it are cleared.
    EXPECT_EQ(GetSetZBInfo(4, 0), reinterpret_cast<intptr_t>(GetExecSystemTables().internals));
    EXPECT_EQ(GetExecSystemTables().internals[0], 0);
}

TEST_F(FinishExecTest, AThreadThatDoesNotStopIsReportedAndLeft) {
    ASSERT_EQ(InitExec(), mgNoErr);
    ASSERT_EQ(StartExecThreads(5), mgNoErr);
    // Both flags are globals, so they are reset before the element can run.
    gRelease.store(false);
    gStuck.store(false);
    TestHeader h(4);
    h.Top()->resume = reinterpret_cast<uintptr_t>(&StuckUntilReleased);
    EnqPrRunQ(5, h.Top());
    ASSERT_TRUE(WaitFor([] { return gStuck.load(); }));
    // Limits the wait for the stuck thread, which would otherwise not end before gRelease is set
    // further down.
    SetExecStopBound(200);
    CapturedReports reports;
    auto const start = std::chrono::steady_clock::now();
    FinishExec();
    auto const took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(reports.contains("FE: thread Zembrol Execution System 5 Thread 0 did not stop within 200 ms"))
        << reports.last().text;
    EXPECT_TRUE(reports.contains("FINISH EXEC: Completed"));
    // Taken while the stuck thread still lives, so its end shows as one task fewer.
    int32_t const left = LiveTasks();
    gRelease.store(true);
    // Also keeps the local header alive until the thread that runs its element has gone.
    EXPECT_TRUE(WaitFor([&] { return LiveTasks() == left - 1; }));
    // A thread left behind must not keep the systems from being set up and stopped again.
    ASSERT_EQ(InitExec(), mgNoErr);
    FinishExec();
}

}  // namespace ZB_FILE_LOCAL
