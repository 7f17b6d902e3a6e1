// Posted procedures: run at once for an element of the user-interface
// system, posted from any other (the element sleeps until the
// user-interface thread has run the procedure), stale records dropped, the
// record cache and the filter of VI-reference requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/sync/PostedProc.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using Events = std::vector<std::string>;

// What the user-interface thread was handed.
struct PostedCall {
    // The arguments of a post that the tests look at: the handler with its record in arg, the loop
    // type, and the hold function that tells whether the call must wait.
    WPostedProc proc;
    int32_t loopType;
    intptr_t arg;
    WPostedProc hold;
};

// Stands in for the queue of the user-interface thread. The mutex guards both members, because
// posts arrive from threads of system 3 while the test thread reads. An answer other than mgNoErr
// makes posting fail.
struct PostBox {
    std::mutex mutex;
    std::vector<PostedCall> calls;
    MgErr answer = mgNoErr;
};
PostBox gBox;

// Installed in place of the real post. It runs nothing: it stores the call for the test to run
// when it chooses, or stores nothing and returns the error that answer holds.
MgErr CapturePost(WPostedProc proc, int32_t, int32_t loopType, intptr_t a0, intptr_t, intptr_t, intptr_t, int32_t,
                  WPostedProc hold) {
    std::lock_guard<std::mutex> lock(gBox.mutex);
    if (gBox.answer == mgNoErr)
        gBox.calls.push_back({proc, loopType, a0, hold});
    return gBox.answer;
}

size_t PostedCount() {
    std::lock_guard<std::mutex> lock(gBox.mutex);
    return gBox.calls.size();
}

// Takes the oldest call out of the box. There must be one, since front() of an empty vector is
// undefined, so the tests look at PostedCount first.
PostedCall TakePosted() {
    std::lock_guard<std::mutex> lock(gBox.mutex);
    PostedCall c = gBox.calls.front();
    gBox.calls.erase(gBox.calls.begin());
    return c;
}

// The test's own thread, as set in SetUp. It plays the user-interface thread, so the log can tell
// where a procedure ran.
std::thread::id gUIThread;
std::atomic<int32_t> gProcResult{0};
std::atomic<int32_t> gProcRuns{0};

std::string Where() {
    return std::this_thread::get_id() == gUIThread ? "the user-interface thread" : "another thread";
}

// Logs "for its element" only while the current context names the block's element as its external
// call. That holds when Post runs the procedure directly; run from the box, it logs the thread
// alone. Its result is whatever the test put in gProcResult.
int32_t TestProc(ExecPostedProcPB* b) {
    ExecContext const* const c = GetCurrentEC();
    bool const marked = c && c->externalCall == b->element;
    gLog.Add(std::string("proc runs on ") + Where() + (marked ? " for its element" : ""));
    ++gProcRuns;
    return gProcResult.load();
}

int32_t OtherProc(ExecPostedProcPB*) {
    return 0;
}

// Selector 1 gives the procedure that logs, kGetVIRefEventSelector one that does nothing and
// answers 0, and any other selector null, which means that there is nothing to post.
ExecPostedProc SelectTestProc(int32_t selector) {
    switch (selector) {
    case 1:
        return TestProc;
    case kGetVIRefEventSelector:
        return OtherProc;
    default:
        return nullptr;
    }
}

// The block compiled code lays down: the four words, then the procedure's.
struct TestBlock {
    ExecPostedProcPB pb{};
    // Word(n) counts from the start of the block, so the four words of pb are subtracted: word 8
    // is words[4] and word 9 is words[5].
    uintptr_t words[8]{};
    // Word n of the whole block (its target offset / 4).
    uintptr_t& Word(int n) { return words[n - sizeof(ExecPostedProcPB) / sizeof(uintptr_t)]; }
};
// Four words of pb and eight more, without padding. Word() relies on this, and counting in words
// keeps the indexes right where a pointer is wider than the 4 bytes of the target.
static_assert(sizeof(TestBlock) == 12 * sizeof(uintptr_t));

// The VIs the watcher hooks call closed, by data space.
std::mutex gClosedMutex;
// A test closes a VI by adding its data space here; FakeOwns then denies it. Cleared in SetUp.
std::vector<DataSpace*> gClosed;

// The watcher's first word remembers the data space, which is all that FakeOwns needs to recognise
// it.
bool FakeWatch(PostedProcWatcher* w, DataSpace* ds) {
    w->words[0] = ds;
    return true;
}

// True only for a watcher that was set on this very data space and whose data space is not listed
// as closed.
bool FakeOwns(PostedProcWatcher const* w, DataSpace* ds) {
    std::lock_guard<std::mutex> lock(gClosedMutex);
    if (w->words[0] != ds)
        return false;
    for (DataSpace* c : gClosed)
        if (c == ds)
            return false;
    return true;
}

// Counts the watches given up. The tests read it as the sign that a record was released, since a
// watch ends with its record.
std::atomic<int32_t> gEndedWatches{0};
void FakeEndWatch(PostedProcWatcher* w) {
    w->words[0] = nullptr;
    ++gEndedWatches;
}

// The request of the element's code, and the handler it sleeps on.
struct Request {
    // What Posts passes on to Post. It is a global because the element's code is entered with
    // fixed arguments that have no room for it.
    TestBlock* block = nullptr;
    int32_t selector = 1;
    int32_t level = 0;
};
Request gRequest;

// The code after the request. It logs the system it runs on, and "timed out" only if the handler
// timed out and the element is the one that made the request.
uintptr_t Resumed(void*, void*, void* qe, void*) {
    bool const timedOut = HandlerTimedOut(static_cast<OccHandler>(gRequest.block->pb.handler)) != 0;
    gLog.Add("resumed on " + OnSystem() + (timedOut && qe == gRequest.block->pb.element ? " timed out" : ""));
    return 0;
}

// The element's first code. When Post gives 0 the procedure is done or there was none, and
// returning the address of Resumed continues there at once. Otherwise the element has to sleep:
// its resume address is set to Resumed and 0 is returned, so that the handler's wake continues
// behind the request.
uintptr_t Posts(void* ds, void*, void* qe, void*) {
    auto* const e = static_cast<QElement*>(qe);
    int32_t const r =
        ExecPostedProcRec::Post(static_cast<DSHeader*>(ds), &gRequest.block->pb, gRequest.selector, gRequest.level);
    gLog.Add("post gives " + std::to_string(r) + " on " + OnSystem());
    if (r == 0)
        return Address(&Resumed);
    RelaxedStore(e->resume, Address(&Resumed));
    return 0;
}

// The action of the element's handler: it puts the element back on the run queue of its system.
void WakeElement(uintptr_t qe) {
    EnQRunQ(reinterpret_cast<QElement*>(qe));
}

// Counts firings of the occurrence through a second handler. A handler that times out wakes the
// element without firing the occurrence, so the count tells the two wakes apart.
std::atomic<int32_t> gOccurFired{0};
void CountFire(uintptr_t) {
    ++gOccurFired;
}

// Runs an element whose code posts a procedure, with every hook of the posting code replaced by a
// fake. The test thread takes the part of the user-interface thread: UIPass runs that system's
// queue and RunPosted runs what was posted, so each test decides the order of events.
class PostedProcTest : public ExecSystemsTest {
protected:
    // System 3 with a single thread.
    void Configure() override {
        // The single thread matters. An element woken early cannot be picked up before Posts has
        // returned and set its resume address, and once another element has run, Posts is known to
        // be finished.
        m_config.SetLong("token139", -1);
        m_config.SetLong("token142", 1);
    }
    void SetUp() override {
        ExecSystemsTest::SetUp();
        ASSERT_EQ(StartExecThreads(3), mgNoErr);
        ASSERT_EQ(InitPEHCache(), mgNoErr);
        gUIThread = std::this_thread::get_id();
        gProcResult = 0;
        gProcRuns = 0;
        gEndedWatches = 0;
        gOccurFired = 0;
        {
            std::lock_guard<std::mutex> lock(gBox.mutex);
            gBox.calls.clear();
            gBox.answer = mgNoErr;
        }
        gClosed.clear();
        m_savedPost = gExecPostUserProc.load();
        gExecPostUserProc.store(CapturePost);
        gExecPostedProcSelector.store(SelectTestProc);
        gExecWatchDataSpaceVI.store(FakeWatch);
        gExecWatchedVIOwns.store(FakeOwns);
        gExecEndWatch.store(FakeEndWatch);
        // The address of an int serves as the data space. The fakes only compare it.
        m_header.h.dataSpace = &m_dsToken;
        // The occurrence comes first because both handlers are allocated on it. The block then
        // gets the occurrence, the handler and the element, which Post finds there.
        m_occurrence = AllocOccur();
        m_block.pb.occurrence = m_occurrence;
        m_block.pb.handler = AllocOccurHdlr(m_occurrence, WakeElement, reinterpret_cast<uintptr_t>(m_header.Top()));
        m_observer = AllocThreadSafeOccurHdlr(m_occurrence, CountFire, 0);
        // The observer is armed here, while the element's handler is left for Post to arm.
        ASSERT_EQ(OnOccurrence(m_observer, 1), mgNoErr);
        m_block.pb.element = m_header.Top();
        gRequest = Request{&m_block, 1, 0};
        m_header.Top()->resume = Address(&Posts);
    }
    void TearDown() override {
        // A test whose record was dropped leaves the handler armed, so it is cancelled before it
        // is freed. The occurrence goes last, after both handlers on it.
        CancelOnOccur(static_cast<OccHandler>(m_block.pb.handler));
        DeallocOccurHdlr(static_cast<OccHandler>(m_block.pb.handler));
        DeallocOccurHdlr(m_observer);
        DeallocOccur(m_occurrence);
        gExecPostUserProc.store(m_savedPost);
        gExecWatchDataSpaceVI.store(nullptr);
        gExecWatchedVIOwns.store(nullptr);
        gExecEndWatch.store(nullptr);
        gExecPostedProcSelector.store(nullptr);
        // Only one test sets this hook; clearing it here keeps it from holding back loops in the
        // next.
        gExecLoopMaskIsBusy.store(nullptr);
        DisposePEHCache();
        ExecSystemsTest::TearDown();
    }

    QElement* E() { return m_header.Top(); }
    DataSpace* DS() { return reinterpret_cast<DataSpace*>(&m_dsToken); }

    // Runs the system's element on a thread of system 3 until it posted.
    void PostFromSystem3() {
        // Two waits: the call reaches the box while Post is still running, and only the log line
        // shows that Post has returned 1. After that the test may change the header or the
        // element.
        EnqPrRunQ(3, E());
        ASSERT_TRUE(WaitFor([] { return PostedCount() == 1; }));
        ASSERT_TRUE(WaitFor([] { return gLog.Has("post gives 1 on 3"); }));
    }
    // The posted handler, run here as the user-interface thread would.
    static void RunPosted() {
        // The call is copied out and the lock released before the handler runs, so the handler may
        // post again.
        PostedCall const c = TakePosted();
        c.proc(c.arg, 0, 0, 0);
    }
    // The user-interface system's pass.
    static void UIPass() { ExecKernelLoop(UIExecContext(), 0); }

    CallTestScope m_scope;
    TestHeader m_header{1};
    int m_dsToken = 0;
    TestBlock m_block;
    Occurrence m_occurrence = 0;
    OccHandler m_observer = 0;
    ExecPostUserProcFn m_savedPost = nullptr;
};

TEST_F(PostedProcTest, OnTheUserInterfaceSystemTheProcedureRunsAtOnce) {
    // One pass is enough for both log lines after the procedure's: Posts returns the address of
    // Resumed, and the loop goes on there without queuing the element again.
    EnQProtected(UIExecContext()->runQueue, E());
    UIPass();
    EXPECT_EQ(gLog.Events(), (Events{"proc runs on the user-interface thread for its element", "post gives 0 on 0",
                                     "resumed on 0"}));
    EXPECT_EQ(PostedCount(), 0u);
    // The mark that TestProc saw is taken back after the procedure, the watch is ended, and the
    // occurrence is not fired because nobody sleeps on it.
    EXPECT_EQ(UIExecContext()->externalCall, nullptr);
    EXPECT_EQ(gEndedWatches.load(), 1);
    EXPECT_EQ(gOccurFired.load(), 0);
}

TEST_F(PostedProcTest, ANonZeroResultThereArmsTheHandlerAndIsReturned) {
    gProcResult = 5;
    EnQProtected(UIExecContext()->runQueue, E());
    UIPass();
    EXPECT_EQ(gLog.Events(), (Events{"proc runs on the user-interface thread for its element", "post gives 5 on 0"}));
    // The record stays the procedure's until it finishes.
    ASSERT_NE(m_block.pb.record, nullptr);
    // The test plays the end of the procedure's work by firing the occurrence itself. The armed
    // handler puts the element on the queue, and the next pass resumes it.
    ASSERT_EQ(Occur(m_occurrence), mgNoErr);
    UIPass();
    EXPECT_TRUE(gLog.Has("resumed on 0"));
    // Since the procedure answered 5, nobody else gives the record back; the test has to.
    ExecPostedProcRec::ReleasePB(m_block.pb.record);
}

TEST_F(PostedProcTest, ANegativeLevelPostsEvenOnTheUserInterfaceSystem) {
    // The sign bit makes the level negative, which forces the post. The remaining bits, 2, arrive
    // as the loop type.
    gRequest.level = static_cast<int32_t>(0x80000002u);
    EnQProtected(UIExecContext()->runQueue, E());
    UIPass();
    EXPECT_EQ(gLog.Events(), (Events{"post gives 1 on 0"}));
    ASSERT_EQ(PostedCount(), 1u);
    {
        // The lock sits in a block of its own, as RunPosted takes the same mutex through
        // TakePosted and a std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(gBox.mutex);
        EXPECT_EQ(gBox.calls[0].loopType, 2);
        EXPECT_EQ(gBox.calls[0].arg, reinterpret_cast<intptr_t>(m_block.pb.record));
        ASSERT_NE(gBox.calls[0].hold, nullptr);
        // The hold function answers 0 for an ordinary procedure: nothing keeps it from running.
        EXPECT_EQ(gBox.calls[0].hold(gBox.calls[0].arg, 0, 0, 0), 0);
    }
    RunPosted();
    UIPass();
    EXPECT_EQ(gLog.Events(),
              (Events{"post gives 1 on 0", "proc runs on the user-interface thread", "resumed on 0"}));
    EXPECT_EQ(gOccurFired.load(), 1);
}

TEST_F(PostedProcTest, AHeldBackLoopMaskPostsInsteadOfRunning) {
    // For the request's level of 0 the mask asked about is 0x7FFF. With that mask busy, the
    // procedure must not run on the spot even though the element is on the user-interface system.
    gExecLoopMaskIsBusy.store([](int32_t mask) { return mask == 0x7FFF; });
    EnQProtected(UIExecContext()->runQueue, E());
    UIPass();
    EXPECT_EQ(gLog.Events(), (Events{"post gives 1 on 0"}));
    EXPECT_EQ(PostedCount(), 1u);
    RunPosted();
    UIPass();
    EXPECT_TRUE(gLog.Has("resumed on 0"));
}

TEST_F(PostedProcTest, FromAnotherSystemTheElementResumesWhenTheUserInterfaceThreadRanIt) {
    PostFromSystem3();
    // Posting alone runs nothing. The procedure waits in the box until the test thread runs it.
    EXPECT_EQ(gProcRuns.load(), 0);
    RunPosted();
    ASSERT_TRUE(WaitFor([] { return gLog.Has("resumed on 3"); }));
    EXPECT_EQ(gLog.Events(), (Events{"post gives 1 on 3", "proc runs on the user-interface thread", "resumed on 3"}));
    EXPECT_EQ(gOccurFired.load(), 1);
    EXPECT_EQ(gEndedWatches.load(), 1);
}

TEST_F(PostedProcTest, ARecordWhoseVIClosedIsDroppedAndItsElementNotWoken) {
    PostFromSystem3();
    {
        std::lock_guard<std::mutex> lock(gClosedMutex);
        // The VI closes between the post and the run, so the check has to be made when the handler
        // runs, not when the request is posted.
        gClosed.push_back(DS());
    }
    RunPosted();
    EXPECT_EQ(gProcRuns.load(), 0);
    // The element is neither woken by the occurrence nor timed out, yet the record is released, as
    // the ended watch shows.
    EXPECT_EQ(gOccurFired.load(), 0);
    EXPECT_EQ(HandlerTimedOut(static_cast<OccHandler>(m_block.pb.handler)), 0);
    EXPECT_EQ(gEndedWatches.load(), 1);
    // Another element of the system runs; the dropped one stays asleep.
    TestHeader other(1);
    other.Top()->resume = Address(&Resumed);
    EnqPrRunQ(3, other.Top());
    ASSERT_TRUE(WaitFor([] { return gLog.Has("resumed on 3"); }));
    EXPECT_EQ(gLog.Events(), (Events{"post gives 1 on 3", "resumed on 3"}));
    EXPECT_EQ(RelaxedLoad(E()->resume), Address(&Resumed));
    EXPECT_FALSE(ElementIsLinked(E()));
}

TEST_F(PostedProcTest, ARunCounterMovedWithoutAResetWakesTheElementTimedOut) {
    PostFromSystem3();
    // The record keeps a pointer to the counter and the value at the time of the post. A
    // difference means that the request is stale, so the procedure is skipped, but the element is
    // still waiting and must be woken.
    RelaxedStore(m_header.h.runCounter, m_header.h.runCounter + 1);
    RunPosted();
    ASSERT_TRUE(WaitFor([] { return gLog.Has("resumed on 3 timed out"); }));
    EXPECT_EQ(gProcRuns.load(), 0);
    EXPECT_EQ(gOccurFired.load(), 0);
}

TEST_F(PostedProcTest, ARunCounterMovedByAResetLeavesTheAbortedElementToTheReset) {
    PostFromSystem3();
    RelaxedStore(m_header.h.runCounter, m_header.h.runCounter + 1);
    // The only difference from the test above: an aborted element belongs to the reset, so the
    // stale record is dropped without waking it.
    RelaxedStore(E()->abort, 1);
    RunPosted();
    EXPECT_EQ(gProcRuns.load(), 0);
    EXPECT_EQ(gOccurFired.load(), 0);
    EXPECT_EQ(HandlerTimedOut(static_cast<OccHandler>(m_block.pb.handler)), 0);
    // Taken back so that the element goes into TearDown unmarked.
    RelaxedStore(E()->abort, 0);
}

TEST_F(PostedProcTest, APostThatCannotBeQueuedWakesTheElementTimedOut) {
    {
        std::lock_guard<std::mutex> lock(gBox.mutex);
        // Any answer but mgNoErr will do; this number has to reappear in the report.
        gBox.answer = 2;
    }
    EnqPrRunQ(3, E());
    ASSERT_TRUE(WaitFor([] { return gLog.Has("resumed on 3 timed out"); }));
    // With no call in the box nobody would ever release the record, so Post gives it back itself
    // and clears the block's pointer. The element is woken through the timeout path and does not
    // sleep for good.
    EXPECT_EQ(m_block.pb.record, nullptr);
    EXPECT_TRUE(m_reports.contains("posted procedure could not be posted: 2"));
}

TEST_F(PostedProcTest, AnUnknownSelectorPostsNothingAndTheElementGoesOn) {
    // SelectTestProc gives null for 99. Post then answers 0, as if the procedure had run, and
    // takes no record.
    gRequest.selector = 99;
    EnqPrRunQ(3, E());
    ASSERT_TRUE(WaitFor([] { return gLog.Has("resumed on 3"); }));
    EXPECT_EQ(gLog.Events(), (Events{"post gives 0 on 3", "resumed on 3"}));
    EXPECT_EQ(m_block.pb.record, nullptr);
    EXPECT_EQ(PostedCount(), 0u);
}

TEST_F(PostedProcTest, TheHandlerKeepsARecordWhoseProcedureAnswersNonZero) {
    ExecPostedProcRec* const r = AcquirePB(&m_block.pb, TestProc, m_occurrence, &m_header.h);
    ASSERT_NE(r, nullptr);
    gProcResult = 7;
    // Called directly on the test thread. With 7 the record stays with the procedure: the watch
    // goes on and the occurrence is silent. The second call answers 0, and only then is the record
    // released and the occurrence fired.
    EXPECT_EQ(ExecPostedProcRec::Handler(r), 7);
    EXPECT_EQ(gEndedWatches.load(), 0);
    EXPECT_EQ(gOccurFired.load(), 0);
    gProcResult = 0;
    EXPECT_EQ(ExecPostedProcRec::Handler(r), 0);
    EXPECT_EQ(gEndedWatches.load(), 1);
    EXPECT_EQ(gOccurFired.load(), 1);
}

TEST_F(PostedProcTest, ValidityFollowsTheProcedureTheVIAndTheRunCounter) {
    ExecPostedProcRec* const r = AcquirePB(&m_block.pb, TestProc, m_occurrence, &m_header.h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dataSpace, DS());
    EXPECT_EQ(r->runCounter, &m_header.h.runCounter);
    EXPECT_TRUE(ExecPostedProcPBIsValid(r));
    // Each condition is broken alone and put right again before the next, so every false answer
    // has a single cause.
    m_header.h.runCounter += 1;
    EXPECT_FALSE(ExecPostedProcPBIsValid(r));
    m_header.h.runCounter -= 1;
    gClosed.push_back(DS());
    EXPECT_FALSE(ExecPostedProcPBIsValid(r));
    gClosed.clear();
    r->proc = nullptr;
    EXPECT_FALSE(ExecPostedProcPBIsValid(r));
    ExecPostedProcRec::ReleasePB(r);

    // Without a data space only the (missing) run counter counts.
    ExecPostedProcRec* const bare = AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->dataSpace, nullptr);
    EXPECT_EQ(bare->runCounter, nullptr);
    EXPECT_EQ(bare->watching, 0u);
    EXPECT_TRUE(ExecPostedProcPBIsValid(bare));
    ExecPostedProcRec::ReleasePB(bare);
    // One watch ended, that of r. The bare record never had one to end.
    EXPECT_EQ(gEndedWatches.load(), 1);
}

TEST_F(PostedProcTest, SignalDoneReportsAMissingOrFailedOccurrence) {
    // A zeroed record has no occurrence, which is reported instead of fired. The second half uses
    // an occurrence that is already deallocated, so Occur itself fails.
    ExecPostedProcRec r{};
    ExecPostedProcRec::SignalDone(&r);
    EXPECT_TRUE(m_reports.contains("no occurrence"));
    Occurrence const gone = AllocOccur();
    DeallocOccur(gone);
    r.occurrence = gone;
    ExecPostedProcRec::SignalDone(&r);
    ASSERT_TRUE(m_reports.contains("PostedProc's Occur failed. Error: "));
    EXPECT_EQ(m_reports.last().level, kDWarn);
}

TEST_F(PostedProcTest, The33rdReleaseFreesARecordAndTheCachedOnesComeBack) {
    std::vector<ExecPostedProcRec*> taken;
    for (int i = 0; i < kPEHCacheSize + 1; ++i)
        taken.push_back(AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr));
    // Records in use at the same time must all be different, so every pair is compared.
    for (size_t i = 0; i < taken.size(); ++i) {
        ASSERT_NE(taken[i], nullptr);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(taken[i], taken[j]);
    }
    for (ExecPostedProcRec* r : taken)
        ExecPostedProcRec::ReleasePB(r);
    // With memory failing, the 32 cached records come back and nothing more.
    MemInjectAllocFailures(kPEHCacheSize + 1);
    std::vector<ExecPostedProcRec*> again;
    for (int i = 0; i < kPEHCacheSize; ++i)
        again.push_back(AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr));
    EXPECT_EQ(AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr), nullptr);
    MemInjectAllocFailures(0);
    for (ExecPostedProcRec* r : again) {
        ASSERT_NE(r, nullptr);
        // Each record must be one of the 33 released above. Which of them was freed is left open.
        EXPECT_NE(std::find(taken.begin(), taken.end(), r), taken.end());
        ExecPostedProcRec::ReleasePB(r);
    }
}

TEST_F(PostedProcTest, WithoutTheCacheRecordsAreMadeAndFreed) {
    DisposePEHCache();
    ExecPostedProcRec* const r = AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->proc, &TestProc);
    ExecPostedProcRec::ReleasePB(r);
    // Without a cache each record is a fresh allocation, so a single failure is enough to get
    // null.
    MemInjectAllocFailures(1);
    EXPECT_EQ(AcquirePB(&m_block.pb, TestProc, m_occurrence, nullptr), nullptr);
    MemInjectAllocFailures(0);
    // Making the cache anew shows that InitPEHCache works after a dispose, and gives TearDown one
    // to dispose of.
    EXPECT_EQ(InitPEHCache(), mgNoErr);
}

TEST_F(PostedProcTest, ACacheThatCannotBeMadeLeavesNothing) {
    DisposePEHCache();
    MemInjectAllocFailures(5);
    // After the failed attempt a second one has to succeed, which it could not do properly over a
    // cache left half made.
    EXPECT_EQ(InitPEHCache(), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(InitPEHCache(), mgNoErr);
}

TEST_F(PostedProcTest, RecordsComeFromTheCacheWhileThreadsTakeAndGiveThemBack) {
    RunOnThreads(4, [this](int) {
        for (int i = 0; i < 500; ++i) {
            ExecPostedProcRec* const r = AcquirePB(&m_block.pb, TestProc, m_occurrence, &m_header.h);
            // Inside the lambda a failed ASSERT ends the work of this one thread only.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->proc, &TestProc);
            ExecPostedProcRec::ReleasePB(r);
        }
    });
    // Four threads with 500 records each: every record was made with the header, so each carries a
    // watch, and each watch must end exactly once.
    EXPECT_EQ(gEndedWatches.load(), 2000);
}

// The VI-reference filter: a request by path for a VI being disposed. The
// request's block holds the by-name flag at offset 32 and the path at 36.
constexpr int kByNameWord = 8;
// Indexes for Word(): offset 36 / 4 is 9, as 32 / 4 is 8 for the flag.
constexpr int kPathWord = 9;

// One request together with the VI that the look-up finds: selector, by-name flag, path, whether a
// VI exists and its flags, and whether the filter should hold the request back.
struct FilterCase {
    char const* name;
    int32_t selector;
    uintptr_t byName;
    bool withPath;
    bool viFound;
    uint32_t flags5;
    bool held;
};

// Lets GoogleTest print the case by its name instead of its bytes.
void PrintTo(FilterCase const& c, std::ostream* os) {
    *os << c.name;
}

class PostedProcFilterTest : public PostedProcTest, public testing::WithParamInterface<FilterCase> {};

// Globals, because the hooks are plain function pointers and a lambda can only become one if it
// captures nothing.
VirtualInstrument* gFilterVI = nullptr;
uint32_t gFilterFlags5 = 0;
std::string gAskedName;

TEST_P(PostedProcFilterTest, HoldsOnlyAVIReferenceRequestForAVIBeingDisposed) {
    FilterCase const& c = GetParam();
    int vi = 0;
    gFilterVI = c.viFound ? reinterpret_cast<VirtualInstrument*>(&vi) : nullptr;
    gFilterFlags5 = c.flags5;
    gAskedName.clear();
    gExecFindVIByName.store([](unsigned char const* name) {
        // The name is a Pascal string: its first byte is the length and the text follows without a
        // terminating zero.
        gAskedName.assign(reinterpret_cast<char const*>(name + 1), name[0]);
        return gFilterVI;
    });
    gExecVIFlags5.store([](VirtualInstrument const*) { return gFilterFlags5; });
    // The literals are split after the length byte because c and A are hexadecimal digits:
    // "\x04A.vi" would be read as the single character 0x4A followed by ".vi".
    Path_t** path = c.withPath ? FMakePath(nullptr, fAbsPath, "\x01" "c", "\x04" "A.vi", nullptr) : nullptr;
    ASSERT_EQ(path != nullptr, c.withPath);
    m_block.Word(kByNameWord) = c.byName;
    m_block.Word(kPathWord) = reinterpret_cast<uintptr_t>(path);
    ExecPostedProcRec* const r =
        AcquirePB(&m_block.pb, SelectTestProc(c.selector), m_occurrence, &m_header.h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ExecPostedProcRec::HandlerFilter(r), c.held);
    // The look-up by name happens only for a VI-reference request that has a path and is not by
    // name. In the other cases the name asked for must stay empty, which shows that the filter
    // decided without a look-up.
    bool const looksUp = c.selector == kGetVIRefEventSelector && c.byName == 0 && c.withPath;
    EXPECT_EQ(gAskedName, looksUp ? "A.vi" : "");
    ExecPostedProcRec::ReleasePB(r);
    FDisposePath(path);
    // The fixture does not clear these two hooks, so the test does it itself.
    gExecFindVIByName.store(nullptr);
    gExecVIFlags5.store(nullptr);
}

// Each row after the first changes one condition of it, and each such change alone must let the
// request pass.
FilterCase const kFilterCases[] = {
    {"AVIBeingDisposed", kGetVIRefEventSelector, 0, true, true, kVIFlag5Disposing, true},
    {"AVIOfOtherFlags", kGetVIRefEventSelector, 0, true, true, 0x1, false},
    {"NoVIOfThatName", kGetVIRefEventSelector, 0, true, false, kVIFlag5Disposing, false},
    {"ARequestByName", kGetVIRefEventSelector, 1, true, true, kVIFlag5Disposing, false},
    {"ARequestWithoutPath", kGetVIRefEventSelector, 0, false, true, kVIFlag5Disposing, false},
    {"AnotherProcedure", 1, 0, true, true, kVIFlag5Disposing, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PostedProcFilterTest, testing::ValuesIn(kFilterCases),
                         [](testing::TestParamInfo<FilterCase> const& info) { return std::string(info.param.name); });

TEST_F(PostedProcTest, AHeldVIReferenceRequestIsPostedWithTheFilterThatHoldsIt) {
    int vi = 0;
    gFilterVI = reinterpret_cast<VirtualInstrument*>(&vi);
    gFilterFlags5 = kVIFlag5Disposing;
    gExecFindVIByName.store([](unsigned char const*) { return gFilterVI; });
    gExecVIFlags5.store([](VirtualInstrument const*) { return gFilterFlags5; });
    Path_t** path = FMakePath(nullptr, fAbsPath, "\x04" "A.vi", nullptr);
    // The by-name word is left at its initial 0, so the filter goes by the path.
    m_block.Word(kPathWord) = reinterpret_cast<uintptr_t>(path);
    gRequest.selector = kGetVIRefEventSelector;
    EnQProtected(UIExecContext()->runQueue, E());
    UIPass();
    // The level is 0 and the element is on the user-interface system, so the procedure would run
    // at once if the filter did not hold it.
    EXPECT_EQ(gLog.Events(), (Events{"post gives 1 on 0"}));
    ASSERT_EQ(PostedCount(), 1u);
    // Taken by hand and not with RunPosted, because the hold function has to be asked before the
    // handler runs.
    PostedCall const c = TakePosted();
    EXPECT_EQ(c.hold(c.arg, 0, 0, 0), 1);
    // The VI is no longer being disposed of. The filter looks at the flags afresh on each call, so
    // the same record is now let through, and running it wakes the element.
    gFilterFlags5 = 0;
    EXPECT_EQ(c.hold(c.arg, 0, 0, 0), 0);
    c.proc(c.arg, 0, 0, 0);
    UIPass();
    EXPECT_TRUE(gLog.Has("resumed on 0"));
    FDisposePath(path);
    gExecFindVIByName.store(nullptr);
    gExecVIFlags5.store(nullptr);
}

}  // namespace ZB_FILE_LOCAL
