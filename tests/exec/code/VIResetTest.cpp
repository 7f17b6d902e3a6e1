// The reset of running VIs: a caller leaving a VI, the start of a reset,
// the reset list worked through on the user-interface thread, the end of the
// VI element's reset and the waiting reset with its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecSettings.h"
#include "exec/support/ResetTestSupport.h"
#include "exec/code/VIReset.h"
#include "exec/code/VIRunSteps.h"
#include "exec/sched/ExecMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace reset_test;
using Queue = std::vector<QElement*>;

// A caller from a data space of its own, on a context of its own.
struct Caller {
    TestContext c{3, 1, 2};
    TestHeader t{2};
    VICallSite site{};
    Caller() {
        t.h.topElement.callSite = &site;
        E()->callerContext = c.get();
        E()->owner = c.get();
    }
    QElement* E() { return t.Top(); }
};

TEST_F(ResetTest, AWaitingCallerIsSentHomeWithState0AndResult0) {
    ResetVI vi;
    Caller owner, waiter;
    vi.V()->owner = owner.E();
    waiter.site.flags = kCallSiteWaitingToEnter | 5;
    RelaxedStore(waiter.E()->state, uint8_t{5});
    EnQUnprotected(vi.V()->waiting.queue, waiter.E());
    // Through the VI's Reset code procedure, as the waiter's reset calls it.
    EXPECT_EQ(NormalVIResetProc(vi.H(), waiter.E()), 0u);
    EXPECT_EQ(RelaxedLoad(waiter.E()->state), 0);
    EXPECT_EQ(waiter.site.flags, 5u);
    EXPECT_EQ(ExecQCount(vi.V()->waiting.queue), 0);
    EXPECT_EQ(waiter.c.Queued(), (Queue{waiter.E()}));
    EXPECT_EQ(vi.V()->owner, owner.E());
    EXPECT_FALSE(ResetListContains(vi.H()));
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), 0);
    RemExecQ(&waiter.c.rq, waiter.E());
}

TEST_F(ResetTest, ARunningTopElementThatIsNotTheOwnerIsMarkedAndListed) {
    ResetVI vi;
    Caller owner;
    vi.V()->owner = owner.E();
    RelaxedStore(vi.Top()->state, uint8_t{1});
    EXPECT_EQ(RemQEVIEntry(vi.Top(), vi.V()), 0);
    EXPECT_EQ(RelaxedLoad(vi.Top()->abort), 1);
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), 0);
    EXPECT_TRUE(ResetListContains(vi.H()));
}

std::vector<int32_t> gCleanupOrder;

int32_t RecordCleanup(uint32_t arg) {
    gCleanupOrder.push_back(static_cast<int32_t>(arg));
    return 0;
}

struct Start {
    char const* name;
    bool byOwner;        // the owner is reset, else no element
    uint8_t resetState;  // header byte 41 before
    uint8_t marker;      // byte 40 after
    uint32_t runs;       // the run counter after
    uint8_t viState;     // byte 117 after
    uint8_t byte41;      // byte 41 after
};

std::ostream& operator<<(std::ostream& os, Start const& s) {
    return os << s.name;
}

Start const kStarts[] = {
    {"TheOwner", true, 0, 0, 1, 0, 0},
    {"TheOwnerWithByte41", true, 1, 0, 1, 2, 0},
    {"NoElement", false, 1, 1, 0, 0, 1},
};

class ResetStarts : public ResetTest, public testing::WithParamInterface<Start> {};

TEST_P(ResetStarts, MarkEveryElementListTheDataSpaceAndCallTheCleanupsInIndexOrder) {
    Start const& s = GetParam();
    ResetVI vi(3);
    Caller owner;
    QElement* const e = s.byOwner ? owner.E() : nullptr;
    vi.V()->owner = e;
    vi.H()->resetState = s.resetState;
    gCleanupOrder.clear();
    for (int32_t index : {4, 1, 3})
        ASSERT_EQ(SetElementCleanupProc(QEFromIdx(vi.H(), index), RecordCleanup, static_cast<uint32_t>(index)),
                  mgNoErr);
    EXPECT_EQ(RemQEVIEntry(e, vi.V()), 1);
    EXPECT_EQ(vi.H()->resetMarker, s.marker);
    EXPECT_EQ(vi.H()->runCounter, s.runs);
    EXPECT_EQ(RelaxedLoad(vi.Element()->state), s.viState);
    EXPECT_EQ(vi.H()->resetState, s.byte41);
    EXPECT_EQ(RelaxedLoad(vi.Top()->abort), 0);
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(RelaxedLoad(vi.Clone(i)->abort), 1) << i;
    EXPECT_TRUE(ResetListContains(vi.H()));
    EXPECT_TRUE(ResetInProgress());
    EXPECT_EQ(gCleanupOrder, (std::vector<int32_t>{1, 3, 4}));

    // Again while the reset is under way: nothing, silently.
    m_reports.clear();
    EXPECT_EQ(RemQEVIEntry(e, vi.V()), 0);
    EXPECT_EQ(gCleanupOrder.size(), 3u);
    EXPECT_FALSE(m_reports.contains("dataspace not on gHResetDataSpaces when expected"));
    // Once the list has lost it, that is reported.
    ResetDSRemove(vi.H());
    EXPECT_EQ(RemQEVIEntry(e, vi.V()), 0);
    EXPECT_TRUE(m_reports.contains("dataspace not on gHResetDataSpaces when expected"));
}

INSTANTIATE_TEST_SUITE_P(Reset, ResetStarts, testing::ValuesIn(kStarts),
                         [](testing::TestParamInfo<Start> const& info) { return info.param.name; });

TEST_F(ResetTest, ATopElementOwnerIsMarkedItself) {
    ResetVI vi;
    vi.V()->owner = vi.Top();
    EXPECT_EQ(RemQEVIEntry(vi.Top(), vi.V()), 1);
    EXPECT_EQ(RelaxedLoad(vi.Top()->abort), 1);
    m_reports.clear();
    EXPECT_EQ(RemQEVIEntry(vi.Top(), vi.V()), 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ResetTest, TheDataSpaceStaysListedWhileAnyCloneCarriesTheAbortFlag) {
    ResetVI vi(2);
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    for (QElement* e : {vi.Top(), vi.Element(), vi.Clone(0)})
        RelaxedStore(e->abort, uint8_t{0});
    EXPECT_EQ(ProcessResetList(), 0);
    EXPECT_TRUE(ResetListContains(vi.H()));
    RelaxedStore(vi.Clone(1)->abort, uint8_t{0});
    m_reports.clear();
    EXPECT_EQ(ProcessResetList(), 1);
    EXPECT_FALSE(ResetListContains(vi.H()));
    EXPECT_FALSE(ResetInProgress());
    EXPECT_TRUE(m_reports.contains("ResetDSRemove: removing dsh "));
    EXPECT_TRUE(m_reports.contains("t.vi"));
}

TEST_F(ResetTest, OffTheUserInterfaceThreadTheListIsLeftAlone) {
    ResetVI vi;
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    for (QElement* e : vi.Elements())
        RelaxedStore(e->abort, uint8_t{0});
    int32_t answer = -1;
    std::thread([&] { answer = ProcessResetList(); }).join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(ResetListContains(vi.H()));
    EXPECT_EQ(ProcessResetList(), 1);
}

TEST_F(ResetTest, WaitingElementsAreWokenToSeeTheirAbortFlag) {
    ResetVI vi(5);
    Caller home;
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    uint8_t const states[5] = {1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 5; ++i) {
        RelaxedStore(vi.Clone(i)->state, states[i]);
        vi.Clone(i)->owner = home.c.get();
    }
    EXPECT_EQ(ProcessResetList(), 0);
    EXPECT_EQ(home.c.Queued(), (Queue{vi.Clone(1), vi.Clone(2), vi.Clone(3)}));
    uint8_t const after[5] = {1, 0, 0, 0, 5};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(RelaxedLoad(vi.Clone(i)->state), after[i]) << i;
    // Queued already: not queued twice.
    RelaxedStore(vi.Clone(1)->state, uint8_t{2});
    EXPECT_EQ(ProcessResetList(), 0);
    EXPECT_EQ(home.c.Queued().size(), 3u);
    while (DeQUnprotected(home.c.rq.runQ)) {
    }
}

struct PanelEvent {
    char const* name;
    intptr_t what;
    intptr_t kind;
    uint8_t abort;
    bool purged;
};

std::ostream& operator<<(std::ostream& os, PanelEvent const& p) {
    return os << p.name;
}

PanelEvent const kPanelEvents[] = {
    {"OpenOfKind1", 1000, 1, 1, true},
    {"CloseOfKind2", -1000, 2, 1, true},
    {"OtherKind", 1000, 6, 1, false},
    {"ElementNotAborting", 1000, 1, 0, false},
    {"OtherCode", 999, 1, 1, false},
};

class PanelEvents : public ResetTest, public testing::WithParamInterface<PanelEvent> {
protected:
    void SetUp() override {
        ResetTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
    }
    void TearDown() override {
        WEventQueueInit(0);
        ResetTest::TearDown();
    }
};

TEST_P(PanelEvents, ArePurgedForAbortingElementsWhichAreReadied) {
    PanelEvent const& p = GetParam();
    ResetVI vi;
    Caller home;
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    QElement* const e = vi.Clone(0);
    e->owner = home.c.get();
    RelaxedStore(e->abort, p.abort);
    RelaxedStore(e->state, uint8_t{7});
    WEvent event{};
    event.what = p.what;
    event.who = wAPPWIND;
    event.data[0] = p.kind;
    event.data[2] = reinterpret_cast<intptr_t>(e);
    ASSERT_EQ(WQueueEvent(&event, 0, 0), mgNoErr);
    ProcessResetList();
    WEvent left{};
    EXPECT_EQ(WGetNextEvent(&left), !p.purged);
    EXPECT_EQ(RelaxedLoad(e->state), p.purged ? 1 : 7);
    EXPECT_EQ(home.c.Queued(), p.purged ? Queue{e} : Queue{});
    while (DeQUnprotected(home.c.rq.runQ)) {
    }
}

INSTANTIATE_TEST_SUITE_P(Reset, PanelEvents, testing::ValuesIn(kPanelEvents),
                         [](testing::TestParamInfo<PanelEvent> const& info) { return info.param.name; });

struct Finish {
    char const* name;
    uint8_t viAbort;
    uint8_t marker;  // byte 40
    int32_t answer;
    uint8_t byte41;
    uint8_t viState;  // byte 117
};

std::ostream& operator<<(std::ostream& os, Finish const& f) {
    return os << f.name;
}

Finish const kFinishes[] = {
    {"NotBeingReset", 0, 1, 1, 1, 9},
    {"ResetWithoutElement", 1, 1, 1, 1, 0},
    {"ResetOfTheOwner", 1, 0, 0, 0, 2},
};

class Finishes : public ResetTest, public testing::WithParamInterface<Finish> {};

TEST_P(Finishes, AnswerFromBytes40And41And117) {
    Finish const& f = GetParam();
    ResetVI vi(2);
    RelaxedStore(vi.Element()->abort, f.viAbort);
    RelaxedStore(vi.Element()->state, uint8_t{9});
    vi.H()->resetMarker = f.marker;
    vi.H()->resetState = 0;
    for (int32_t i = 0; i < 2; ++i)
        RelaxedStore(vi.Clone(i)->abort, uint8_t{1});
    EXPECT_EQ(FinishResetOfVIElement(vi.H()), f.answer);
    EXPECT_EQ(vi.H()->resetState, f.byte41);
    EXPECT_EQ(RelaxedLoad(vi.Element()->state), f.viState);
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), f.viAbort);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(RelaxedLoad(vi.Clone(i)->abort), 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Reset, Finishes, testing::ValuesIn(kFinishes),
                         [](testing::TestParamInfo<Finish> const& info) { return info.param.name; });

TEST_F(ResetTest, TheEndOfAResetMarksTheVIIdleAndCountsTheRun) {
    ResetVI vi(1);
    auto* const v = static_cast<VirtualInstrument*>(vi.H()->vi);
    for (uint8_t marker : {1, 0}) {
        SCOPED_TRACE(marker);
        v->SetExecState(0x402);  // running, run continuously
        RelaxedStore(vi.Element()->abort, uint8_t{1});
        vi.H()->resetMarker = marker;
        vi.H()->runCounter = 7;
        SettleVIRunState(vi.H());
        // Answered 1: idle; answered 0: the VI is resumed (it has no context
        // here) and keeps its state.
        EXPECT_EQ(v->GetExecState(), marker ? 0x401u : 0x402u);
        EXPECT_EQ(vi.H()->runCounter, marker ? 8u : 7u);
        EXPECT_EQ(RelaxedLoad(vi.Element()->abort), marker ? 0 : 1);
    }
}

// A top-level run: the top element owns the VI and runs.
void RunTopLevel(ResetVI& vi) {
    vi.V()->owner = vi.Top();
    RelaxedStore(vi.Top()->state, uint8_t{1});
}

TEST_F(ResetTest, AnIdleTopElementIsNotReset) {
    ResetVI vi;
    vi.V()->owner = vi.Top();
    EXPECT_EQ(ResetDataSpace(vi.DS(), 1, true), mgNoErr);
    EXPECT_FALSE(ResetListContains(vi.H()));
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), 0);
}

TEST_F(ResetTest, AWaitingResetPumpsUntilTheElementsHaveLeft) {
    ResetVI vi;
    RunTopLevel(vi);
    // The elements run their abort paths on another thread and clear their
    // flags as their code finishes.
    std::atomic<bool> go{false};
    std::thread leaver([&] {
        while (!ResetListContains(vi.H()) || !go.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DSRightsHold rights(vi.H());
        for (QElement* e : vi.Elements())
            RelaxedStore(e->abort, uint8_t{0});
    });
    go.store(true);
    EXPECT_EQ(ResetDataSpace(vi.DS(), 1, true), mgNoErr);
    leaver.join();
    EXPECT_FALSE(ResetListContains(vi.H()));
    EXPECT_FALSE(ResetInProgress());
    EXPECT_EQ(RelaxedLoad(vi.Top()->abort), 0);
}

// The main event procedure's stand-in: the internal messages it is sent.
std::vector<intptr_t> gDelivered;

int32_t RecordMessage(WEvent* event, intptr_t) {
    if (event->what == kExecMessageEvent)
        gDelivered.push_back(event->data[0]);
    return 0;
}

class RunEndMessages : public ResetTest {
protected:
    void SetUp() override {
        ResetTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
        WSetEventProc(reinterpret_cast<Wind_t**>(wAPPWIND), RecordMessage);
        gDelivered.clear();
    }
    void TearDown() override {
        WMgrUninit();
        WEventQueueInit(0);
        ResetTest::TearDown();
    }
    static void Post(intptr_t message, void const* arg) {
        WEvent event{};
        event.what = kExecMessageEvent;
        event.who = wAPPWIND;
        event.data[0] = message;
        event.data[1] = reinterpret_cast<intptr_t>(arg);
        ASSERT_EQ(WQueueEvent(&event, 0, 0), mgNoErr);
    }
};

// A quit that resets a VI runs inside a nested loop, where the queue holds
// the VI's run-end messages back for the root loop: the waiting reset takes
// those of its data spaces and delivers them itself.
TEST_F(RunEndMessages, OfListedDataSpacesAreTakenFromTheQueueAndDelivered) {
    ResetVI vi, other;
    RunTopLevel(vi);
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    Post(kExecMsgFinishDataSpace, vi.DS());
    Post(kExecMsgFinishDataSpace, other.DS());
    Post(kExecMsgResumeRun, vi.H());
    Post(kExecMsgErrorStop, vi.DS());
    EXPECT_EQ(DeliverPendingRunEnds(), 2);
    EXPECT_EQ(gDelivered, (std::vector<intptr_t>{kExecMsgFinishDataSpace, kExecMsgResumeRun}));
    std::vector<intptr_t> left;
    for (WEvent e{}; WGetNextEvent(&e);)
        left.push_back(e.data[0]);
    EXPECT_EQ(left, (std::vector<intptr_t>{kExecMsgFinishDataSpace, kExecMsgErrorStop}));
}

TEST_F(RunEndMessages, StayQueuedWhileNoResetIsUnderWay) {
    ResetVI vi;
    Post(kExecMsgFinishDataSpace, vi.DS());
    EXPECT_EQ(DeliverPendingRunEnds(), 0);
    EXPECT_TRUE(gDelivered.empty());
    WEvent e{};
    EXPECT_TRUE(WGetNextEvent(&e));
}

TEST_F(ResetTest, AResetWithoutWaitLeavesTheDataSpaceListed) {
    ResetVI vi;
    RunTopLevel(vi);
    EXPECT_EQ(ResetDataSpace(vi.DS(), 0, true), mgNoErr);
    EXPECT_TRUE(ResetListContains(vi.H()));
    EXPECT_EQ(RelaxedLoad(vi.Top()->abort), 1);
    EXPECT_EQ(RelaxedLoad(vi.Element()->abort), 1);
}

// A bound short enough for a test.
class BoundedReset : public ResetTest {
protected:
    void Configure() override { m_config.SetLong("resetWaitTimeoutMs", 50); }
};

TEST_F(BoundedReset, AnElementThatNeverLeavesEndsTheWaitAfterTheBoundWithAReport) {
    ASSERT_EQ(GetExecSettings().resetWaitTimeoutMs.load(), 50);
    ResetVI vi;
    RunTopLevel(vi);
    EXPECT_EQ(ResetDataSpace(vi.DS(), 1, true), kResetWaitTimedOut);
    EXPECT_TRUE(m_reports.contains("Reset: gave up waiting after 50 ms for t.vi"));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    // It stays listed: a later pass takes it off once the element leaves.
    EXPECT_TRUE(ResetListContains(vi.H()));
    for (QElement* e : vi.Elements())
        RelaxedStore(e->abort, uint8_t{0});
    EXPECT_EQ(ProcessResetList(), 1);
}

ResetVI* gInner = nullptr;

// A cleanup procedure that resets another VI and waits.
int32_t ResetInner(uint32_t) {
    RunTopLevel(*gInner);
    return ResetDataSpace(gInner->DS(), 1, true);
}

TEST_F(BoundedReset, AWaitingResetInsideAnotherIsReported) {
    ResetVI outer, inner;
    gInner = &inner;
    RunTopLevel(outer);
    ASSERT_EQ(SetElementCleanupProc(outer.Top(), ResetInner, 0), mgNoErr);
    EXPECT_EQ(ResetDataSpace(outer.DS(), 1, true), kResetWaitTimedOut);
    EXPECT_TRUE(m_reports.contains("Doing a recursive WaitReset for t.vi"));
    gInner = nullptr;
}

TEST_F(ResetTest, ADisposedDataSpaceLeavesTheListAndItsDebuggerTables) {
    ResetVI vi;
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    ASSERT_NE(HiliteAdd(vi.H(), vi.Top()), nullptr);
    NormalVIDisposeProc(vi.H());
    EXPECT_FALSE(ResetListContains(vi.H()));
    EXPECT_FALSE(ResetInProgress());
    EXPECT_EQ(vi.H()->highlightTable, nullptr);
}

TEST_F(ResetTest, AProxyCallerIsResetWhoeverCalls) {
    ResetVI vi;
    Caller owner, other;
    vi.V()->owner = owner.E();
    ExecVIServices& services = GetExecVIServices();
    auto const saved = services.viType;
    services.viType = [](VirtualInstrument const*) { return kPxCallerVIType; };
    EXPECT_EQ(RemQEVIEntry(other.E(), vi.V()), 1);
    services.viType = saved;
    EXPECT_TRUE(ResetListContains(vi.H()));
}

}  // namespace ZB_FILE_LOCAL
