// Unit access: one owner at a time, waiters queued by priority and handed
// the unit at release, releases of a unit not held, aborting elements, and
// elements of several threads taking turns through the callback slot.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "exec/ExecGenCallbacks.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/support/VICallTestSupport.h"
#include "exec/sync/UnitAccess.h"
#include "manager/app/GenCallbackSlotNumbers.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/threads/ThreadManager.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// A unit made and disposed around each test, and elements of a context of
// their own, whose run queue shows what was queued.
class UnitAccessTest : public ExecSurroundings {
protected:
    // The surroundings come up first, because the context and the unit are made inside them.
    // TearDown goes the other way round: unit, context, surroundings.
    void SetUp() override {
        ExecSurroundings::SetUp();
        m_own = std::make_unique<TestContext>();
        m_unit = NewUnitAccessRec(kUnitAccessMinSize);
        ASSERT_NE(m_unit, nullptr);
    }
    void TearDown() override {
        DisposeUnitAccessRec(m_unit);
        m_own.reset();
        ExecSurroundings::TearDown();
    }
    // Gives the header's element the context as its owner. An element without a caller context is
    // queued on its owner's run queue when it is handed the unit, which is where Queued looks for
    // it.
    QElement* Element(TestHeader& h, TestContext& c) {
        h.Top()->owner = &c.context;
        return h.Top();
    }
    // What the context's run queue holds, front to back.
    static std::vector<QElement*> Queued(TestContext& c) {
        std::vector<QElement*> out;
        // Reading empties the queue, so each call shows only what was queued since the call
        // before. The loop ends at the null that an empty queue gives.
        while (QElement* e = DeQUnprotected(c.rq.runQ))
            out.push_back(e);
        return out;
    }

    // The reports of unit access, in order.
    std::vector<CapturedReport> UnitReports() const {
        std::vector<CapturedReport> out;
        for (CapturedReport const& r : m_reports.all())
            if (r.file == "exec/UnitAccess")
                out.push_back(r);
        return out;
    }

    UnitAccessRec* m_unit = nullptr;
    // Made once the surroundings are up.
    std::unique_ptr<TestContext> m_own;
    TestContext& Ctx() { return *m_own; }

};

TEST_F(UnitAccessTest, ARecordIsTaggedAndHasRoomForItsWords) {
    // One below the minimum is refused with null, so there is no record to dispose of here.
    EXPECT_EQ(NewUnitAccessRec(kUnitAccessMinSize - 1), nullptr);
    EXPECT_EQ(m_unit->tag, 0x55414343u);
    EXPECT_NE(m_unit->rights, nullptr);
    EXPECT_EQ(m_unit->owner, nullptr);
    ASSERT_NE(m_unit->waiting, nullptr);
    EXPECT_EQ(m_unit->waiting->levels, kExecQMaxLevels);
    UnitAccessRec* const big = NewUnitAccessRec(64);
    ASSERT_NE(big, nullptr);
    DisposeUnitAccessRec(big);
    EXPECT_TRUE(UnitReports().empty());
}

// Priorities 1, 4 and 2 ask in that order while the owner holds the unit. The releases then hand
// it on as 4, 2, 1, so priority decides and not the order of asking.
TEST_F(UnitAccessTest, WaitersAreHandedTheUnitInPriorityOrder) {
    TestHeader a(1), low(1), high(4), mid(2);
    QElement* const owner = Element(a, Ctx());
    EXPECT_EQ(UnitAccess(m_unit, owner, kUnitAcquire), kUnitProceed);
    // Acquiring again is not counted: the owner asks twice here, and its single release below
    // already passes the unit on.
    EXPECT_EQ(UnitAccess(m_unit, owner, kUnitAcquire), kUnitProceed);  // already its own
    for (TestHeader* h : {&low, &high, &mid})
        EXPECT_EQ(UnitAccess(m_unit, Element(*h, Ctx()), kUnitAcquire), kUnitWait);
    EXPECT_EQ(m_unit->owner, owner);
    EXPECT_EQ(ExecQCount(m_unit->waiting), 3);

    std::vector<QElement*> order;
    // Each releaser is the element that the round before made the owner. A list in another order
    // would release a unit that its caller does not hold.
    for (QElement* releaser : {owner, high.Top(), mid.Top()}) {
        EXPECT_EQ(UnitAccess(m_unit, releaser, kUnitRelease), kUnitDone);
        std::vector<QElement*> const woken = Queued(Ctx());
        // One release wakes one element, and the unit is already its own when it reaches the run
        // queue. It need not ask again once it runs.
        ASSERT_EQ(woken.size(), 1u);
        EXPECT_EQ(m_unit->owner, woken[0]);
        order.push_back(woken[0]);
    }
    EXPECT_EQ(order, (std::vector<QElement*>{high.Top(), mid.Top(), low.Top()}));
    // With nobody left waiting, the release frees the unit and queues nothing.
    EXPECT_EQ(UnitAccess(m_unit, low.Top(), kUnitRelease), kUnitDone);
    EXPECT_EQ(m_unit->owner, nullptr);
    EXPECT_TRUE(Queued(Ctx()).empty());
    EXPECT_TRUE(UnitReports().empty());
}

// The third element neither owns the unit nor waits for it. Its release still gives kUnitDone, so
// the report is the only sign of the mistake; owner and waiter stay as they were.
TEST_F(UnitAccessTest, ReleasingAUnitHeldByAnotherReportsAndLeavesTheOwner) {
    TestHeader a(1), b(1), c(1);
    EXPECT_EQ(UnitAccess(m_unit, Element(a, Ctx()), kUnitAcquire), kUnitProceed);
    EXPECT_EQ(UnitAccess(m_unit, Element(b, Ctx()), kUnitAcquire), kUnitWait);
    EXPECT_EQ(UnitAccess(m_unit, Element(c, Ctx()), kUnitRelease), kUnitDone);
    EXPECT_EQ(m_unit->owner, a.Top());
    EXPECT_TRUE(Queued(Ctx()).empty());
    std::vector<CapturedReport> const reports = UnitReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, kDPrintf);
    // Position 0 means that the text begins with these characters. What follows them up to the
    // fixed wording is left unchecked.
    EXPECT_EQ(reports[0].text.rfind("qe ", 0), 0u);
    EXPECT_NE(reports[0].text.find(" releasing unit access it does not have"), std::string::npos);
}

TEST_F(UnitAccessTest, ReleasingAFreeUnitOneDoesNotHoldHandsItToTheFirstWaiter) {
    TestHeader a(1), b(1), c(1);
    EXPECT_EQ(UnitAccess(m_unit, Element(a, Ctx()), kUnitAcquire), kUnitProceed);
    EXPECT_EQ(UnitAccess(m_unit, Element(b, Ctx()), kUnitAcquire), kUnitWait);
    m_unit->owner = nullptr;  // the owner went without releasing
    // The releaser is reported here too, but as nobody owns the unit the hand-over goes ahead.
    // Without it the waiter would stay parked on a free unit.
    EXPECT_EQ(UnitAccess(m_unit, Element(c, Ctx()), kUnitRelease), kUnitDone);
    EXPECT_EQ(m_unit->owner, b.Top());
    EXPECT_EQ(Queued(Ctx()), (std::vector<QElement*>{b.Top()}));
    EXPECT_TRUE(m_reports.contains("releasing unit access it does not have"));
}

TEST_F(UnitAccessTest, AnAbortingElementProceedsAtOnce) {
    TestHeader a(1), b(1);
    EXPECT_EQ(UnitAccess(m_unit, Element(a, Ctx()), kUnitAcquire), kUnitProceed);
    QElement* const aborting = Element(b, Ctx());
    aborting->abort = 1;
    // An aborting element is told to proceed although the unit stays with its owner and the
    // element is not parked. kUnitProceed alone therefore does not prove ownership.
    EXPECT_EQ(UnitAccess(m_unit, aborting, kUnitAcquire), kUnitProceed);
    EXPECT_EQ(m_unit->owner, a.Top());
    EXPECT_EQ(ExecQCount(m_unit->waiting), 0);
}

TEST_F(UnitAccessTest, AWaiterThatStopsWaitingIsQueuedToRun) {
    TestHeader a(1), b(1);
    EXPECT_EQ(UnitAccess(m_unit, Element(a, Ctx()), kUnitAcquire), kUnitProceed);
    EXPECT_EQ(UnitAccess(m_unit, Element(b, Ctx()), kUnitAcquire), kUnitWait);
    // The waiter leaves the waiting queue and is queued to run without being given the unit, so it
    // resumes while the first element still owns it.
    EXPECT_EQ(UnitAccess(m_unit, b.Top(), kUnitStopWaiting), kUnitDone);
    EXPECT_EQ(Queued(Ctx()), (std::vector<QElement*>{b.Top()}));
    EXPECT_EQ(ExecQCount(m_unit->waiting), 0);
    // Not waiting any more: nothing to do.
    EXPECT_EQ(UnitAccess(m_unit, b.Top(), kUnitStopWaiting), kUnitDone);
    EXPECT_TRUE(Queued(Ctx()).empty());
    EXPECT_EQ(m_unit->owner, a.Top());
}

// Both waiters belong to one context but were called from another. They must turn up on the
// caller's run queue, priority 3 ahead of priority 2, and not on their owner's. The unit's owner
// is left alone.
TEST_F(UnitAccessTest, ReleasingTheWaitersQueuesEachOnItsCallersContext) {
    TestContext callers(31);
    TestHeader a(1), b(2), c(3);
    EXPECT_EQ(UnitAccess(m_unit, Element(a, Ctx()), kUnitAcquire), kUnitProceed);
    for (TestHeader* h : {&b, &c}) {
        QElement* const e = Element(*h, Ctx());
        // Set before the element waits, since from then on a release may queue it. A caller
        // context takes precedence over the owner set by Element.
        e->callerContext = &callers.context;
        EXPECT_EQ(UnitAccess(m_unit, e, kUnitAcquire), kUnitWait);
    }
    ReleaseUnitWaiters(m_unit);
    EXPECT_EQ(ExecQCount(m_unit->waiting), 0);
    EXPECT_TRUE(Queued(Ctx()).empty());
    EXPECT_EQ(Queued(callers), (std::vector<QElement*>{c.Top(), b.Top()}));
    EXPECT_EQ(m_unit->owner, a.Top());
}

// A null record is passed over in silence, while an unknown request and a record without the tag
// each give a warning. The forged record is tried through both entry points, which makes three
// warnings in all.
TEST_F(UnitAccessTest, BadRecordsAndRequestsAreReported) {
    TestHeader a(1);
    QElement* const e = Element(a, Ctx());
    EXPECT_EQ(UnitAccess(nullptr, e, kUnitAcquire), kUnitDone);
    EXPECT_TRUE(UnitReports().empty());
    EXPECT_EQ(UnitAccess(m_unit, e, 7), kUnitDone);
    // All words are zero, so there is no tag, lock or waiting queue. The record has to be refused
    // before any of them is used.
    UnitAccessRec forged{};
    EXPECT_EQ(UnitAccess(&forged, e, kUnitAcquire), kUnitDone);
    ReleaseUnitWaiters(&forged);
    std::vector<std::string> texts;
    for (CapturedReport const& r : UnitReports()) {
        EXPECT_EQ(r.level, kDWarn);
        texts.push_back(r.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"bad fn in UnitAccess", "bad Unit Access Record pointer",
                                               "bad Unit Access Record pointer"}));
    EXPECT_EQ(m_unit->owner, nullptr);
}

// Elements of four threads of one system take the unit in turns through
// the callback slot: a waiter gives its thread away and is relaunched
// owning the unit.
std::atomic<int32_t> gInside{0};
// Counts the entries into Owns that found another element already inside; it stays 0 as long as
// the unit has one owner at a time.
std::atomic<int32_t> gOverlaps{0};
// Goes up before the release, so a full count does not yet mean that the last owner has let go of
// the unit.
std::atomic<int32_t> gTurns{0};
// Reached by Acquires and Owns on the system's threads, so it is set before the first element is
// queued.
UnitAccessRec* gUnit = nullptr;
using UnitAccessFn = int32_t (*)(UnitAccessRec*, QElement*, int32_t);

// Reads the slot anew at each call, so InstallExecGenCallbacks has to run before the first element
// does.
UnitAccessFn SlotRoutine() {
    return reinterpret_cast<UnitAccessFn>(gGenCallbacks[kSlotUnitAccess]);
}

// Runs with the unit owned, reached either straight from Acquires or by a relaunch after waiting.
uintptr_t Owns(void*, void*, void* qe, void*) {
    auto* const e = static_cast<QElement*>(qe);
    // fetch_add gives the count before the addition, so anything but 0 means that a second element
    // is inside.
    if (gInside.fetch_add(1) != 0)
        ++gOverlaps;
    // The fence emits no work of its own but keeps the compiler from dropping the empty loop. The
    // time spent here gives an overlap a chance to show.
    for (int i = 0; i < 100; ++i)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    gInside.fetch_sub(1);
    ++gTurns;
    SlotRoutine()(gUnit, e, kUnitRelease);
    return 0;
}

uintptr_t Acquires(void* ds, void* yield, void* qe, void* table) {
    auto* const e = static_cast<QElement*>(qe);
    // Where the element goes on once handed the unit, set before it waits.
    RelaxedStore(e->resume, Address(&Owns));
    if (SlotRoutine()(gUnit, e, kUnitAcquire) == kUnitProceed)
        return Owns(ds, yield, qe, table);
    // The element is parked and the thread goes back to its system. From here another thread may
    // already be running the element, so it is not touched again.
    return 0;
}

class UnitAccessThreadsTest : public ExecSystemsTest {
protected:
    void Configure() override {
        m_config.SetLong("token139", -1);
        m_config.SetLong("token142", 4);
    }
};

TEST_F(UnitAccessThreadsTest, ElementsOfSeveralThreadsTakeTheUnitInTurns) {
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    ASSERT_EQ(SlotRoutine(), &UnitAccess);
    ASSERT_EQ(StartExecThreads(3), mgNoErr);
    gUnit = NewUnitAccessRec(kUnitAccessMinSize);
    ASSERT_NE(gUnit, nullptr);
    gInside = 0;
    gOverlaps = 0;
    gTurns = 0;
    constexpr int kElements = 24;
    // 24 elements over 20 rounds make 480 turns; the wait after round 1 is for 24 and after round
    // 20 for 480.
    constexpr int kRounds = 20;
    std::vector<std::unique_ptr<TestHeader>> headers;
    // Priorities run from 0 to 4: five elements each of 0 to 3 and four of 4. Each header has its
    // own allocation, so its element keeps its address while the vector grows.
    for (int i = 0; i < kElements; ++i)
        headers.push_back(std::make_unique<TestHeader>(static_cast<uint8_t>(i % 5)));
    for (int round = 1; round <= kRounds; ++round) {
        for (auto& h : headers) {
            // Acquires left the address of Owns here in the round before. Without setting it back,
            // the element would enter Owns without asking for the unit.
            h->Top()->resume = Address(&Acquires);
            EnqPrRunQ(3, h->Top());
        }
        ASSERT_TRUE(WaitFor([round] { return gTurns.load() == round * kElements; }));
    }
    EXPECT_EQ(gOverlaps.load(), 0);
    // The last turn is counted before its release, so the test also waits for the unit to be free.
    // Owner and waiting queue are read together under the unit's lock.
    ASSERT_TRUE(WaitFor([] {
        ThMutexLock lock(gUnit->rights);
        return gUnit->owner == nullptr && ExecQCount(gUnit->waiting) == 0;
    }));
    DisposeUnitAccessRec(gUnit);
    gUnit = nullptr;
}

}  // namespace ZB_FILE_LOCAL
