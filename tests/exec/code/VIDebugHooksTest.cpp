// The debugger's part of a run: the highlight list, the stop at a node and
// the release of parked elements, and the panel tests at the start and at
// the end of a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exec/sched/ExecMessages.h"
#include "exec/support/ResetTestSupport.h"
#include "exec/code/VIReset.h"
#include "manager/report/MGConfigSettings.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace reset_test;
using codeproc_test::Hooks;
using codeproc_test::PostedMessages;
using Strings = std::vector<std::string>;

class DebugTest : public ResetTest {
protected:
    // Built after the members of ResetTest and destroyed before them, so the debug hooks are in
    // place only while the base fixture is whole.
    DebugHookScope m_debug;
};

TEST(SteppedProbesTest, TheProbesOfTheSteppedNodesEndAtTheNodeTable) {
    DSHeader h{};
    int32_t hooked = 0;
    h.tableACount = 6;
    struct Case {
        char const* what;
        // The nodes form a half-open range from first up to end, so an end equal to first means no
        // probes.
        intptr_t first, count, end;
    };
    // With 6 nodes in the table, 2 + 3 ends at 5, while 2 + 10 is cut to 6. INTPTR_MAX checks that
    // the sum is not formed in a way that overflows before the cut. A first node below 1, or at
    // the end of the table, gives an empty range.
    Case const cases[] = {
        {"the stepped nodes", 2, 3, 5},
        {"up to the last node", 2, 4, 6},
        {"no node past it", 2, 10, 6},
        {"nor a count that wraps", 2, INTPTR_MAX, 6},
        {"a first node past the table", 6, 2, 6},
        {"node 0 is none", 0, 3, 0},
        {"nor a negative one", -1, 3, -1},
        {"no count", 2, 0, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SteppedProbesEnd(&h, c.first, c.count), c.first) << "no probes hooked";
        // Only a list that is not null counts as hooked probes, so the address of a local is
        // enough.
        h.probeList = &hooked;
        EXPECT_EQ(SteppedProbesEnd(&h, c.first, c.count), c.end);
        h.probeList = nullptr;
    }
    EXPECT_EQ(SteppedProbesEnd(nullptr, 2, 3), 2);
}

TEST_F(DebugTest, TheHighlightListIsALastInFirstOutChainOfIndices) {
    ResetVI vi(2);
    DSHeader* const h = vi.H();
    // No table exists before the first add. Lookup and pop must cope with that, and 0 is free to
    // mean nothing because no element on the list has index 0.
    EXPECT_EQ(HiliteEntry(vi.Top()), nullptr);
    EXPECT_EQ(HilitePop(h), 0);
    uint32_t* const top = HiliteAdd(h, vi.Top());
    ASSERT_NE(top, nullptr);
    // Three words for each index up to the last clone's: 2 * 12 + 36 bytes.
    EXPECT_EQ(HiliteEntry(vi.Clone(1)), h->highlightTable + 12);
    // The table was sized at the first add for indices up to 4, which is 15 words. Index 5 would
    // start at word 15, just past its end, so the lookup must answer null.
    QElement beyond = *vi.Clone(1);
    beyond.index = 5;
    EXPECT_EQ(HiliteEntry(&beyond), nullptr);
    EXPECT_EQ(HiliteAdd(h, vi.Clone(0)), h->highlightTable + 9);
    EXPECT_EQ(HiliteAdd(h, vi.Clone(1)), h->highlightTable + 12);
    // Word 0 is the head of the chain, and the first word of an entry links to the next index.
    // After adding 1, 3 and 4 the chain is 4, 3, 1: the head holds 4, and entry 4, at word 12,
    // holds 3.
    EXPECT_EQ(h->highlightTable[0], 4u);
    EXPECT_EQ(h->highlightTable[12], 3u);

    m_reports.clear();
    // A second add must not link the entry again, which would make a loop. It warns, answers the
    // existing entry and leaves the head at 4.
    EXPECT_EQ(HiliteAdd(h, vi.Clone(0)), h->highlightTable + 9);
    EXPECT_TRUE(m_reports.contains("already on hilitelist?"));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(h->highlightTable[0], 4u);

    // Index 3 is in the middle of the chain, so removing it has to join 4 to 1. The pops below
    // show that join: 4, then 1, then 0 for empty.
    EXPECT_TRUE(HiliteRemove(h, vi.Clone(0)));
    EXPECT_FALSE(HiliteRemove(h, vi.Clone(0)));
    EXPECT_FALSE(HiliteOnList(h, vi.Clone(0)));
    EXPECT_TRUE(HiliteOnList(h, vi.Top()));
    EXPECT_EQ(HilitePop(h), 4);
    EXPECT_EQ(HilitePop(h), 1);
    EXPECT_EQ(HilitePop(h), 0);
    HiliteFree(h);
    EXPECT_EQ(h->highlightTable, nullptr);
    EXPECT_FALSE(HiliteOnList(h, vi.Top()));
}

TEST_F(DebugTest, ADamagedHighlightChainEnds) {
    ResetVI vi(1);
    DSHeader* const h = vi.H();
    ASSERT_NE(HiliteAdd(h, vi.Top()), nullptr);
    // Following this link never reaches 0, so the search needs a bound of its own to end; without
    // one the test would hang.
    h->highlightTable[3] = 1;  // the top element's entry links to itself
    EXPECT_FALSE(HiliteOnList(h, vi.Clone(0)));
    // A head outside the table must be treated as an empty list, not used as an index.
    h->highlightTable[0] = 1000;
    EXPECT_EQ(HilitePop(h), 0);
}

// One row: the flags of the node, the moment of the call (0 before the node, 1 in a loop, 2 after
// it) and what must follow. The answer is 1 exactly when the element was parked.
struct NodeStop {
    char const* name;
    int32_t when;
    uint32_t flags;  // byte 3 of the node's entry
    int32_t answer;
    bool parked;
    uint32_t after;      // the node's entry after
    uint32_t nextAfter;  // the next node's entry after
    Strings told;
};

std::ostream& operator<<(std::ostream& os, NodeStop const& n) {
    return os << n.name;
}

// A step flag 0x04 or 0x40 is used up by its stop before the node, while 0x01, 0x02 and 0x08 stay
// set. After a node, 0x20 or 0x08 doesn't stop at once but sets 0x40 on the next node, whose call
// before it then stops. 0x08 itself stops only in a loop, and 0x40 only before a node.
NodeStop const kNodeStops[] = {
    {"NothingBefore", 0, 0x00, 0, false, 0x00, 0, {}},
    {"BreakpointBefore", 0, 0x01, 1, true, 0x01, 0, {"stopped 3", "breakpoint mask 0 word 4 from entry"}},
    {"StepBefore0x04", 0, 0x04, 1, true, 0x00, 0, {"stopped 3", "breakpoint mask 4 word 4 from entry"}},
    {"StepBefore0x40", 0, 0x40, 1, true, 0x00, 0, {"stopped 3", "breakpoint mask 64 word 4 from entry"}},
    {"NoStepBeforeFor0x08", 0, 0x08, 0, false, 0x08, 0, {}},
    {"StepInLoop0x08", 1, 0x08, 1, true, 0x08, 0, {"stopped 3", "breakpoint mask 8 word 5"}},
    {"NoStepInLoopFor0x40", 1, 0x40, 0, false, 0x40, 0, {}},
    {"HighlightBeforePauses", 0, 0x02, 1, true, 0x02, 0, {"stopped 3", "paused"}},
    {"StepAfterMovesToTheNextNode", 2, 0x20, 0, false, 0x00, 0x40, {}},
    {"StepAfterKeeps0x08", 2, 0x08, 0, false, 0x08, 0x40, {}},
    {"HighlightAfterPauses", 2, 0x02, 1, true, 0x02, 0, {"stopped 3", "paused"}},
    {"NothingAfter", 2, 0x10, 0, false, 0x10, 0, {}},
};

class NodeStops : public DebugTest, public testing::WithParamInterface<NodeStop> {};

TEST_P(NodeStops, FollowTheNodesFlags) {
    NodeStop const& n = GetParam();
    ResetVI vi(1, 8);
    QElement* const e = vi.Clone(0);
    // The upper bits stand for other data in the entry and must survive: 0xAB04 becomes 0xAB00
    // when the step flag is used up.
    vi.NodeEntry(5) = n.flags | 0xAB00;
    // The entry's node word, when the element has one.
    if (uint32_t* const entry = HiliteAdd(vi.H(), e)) {
        // The word stays in the entry after the element leaves the list. Stops before a node
        // report this 4, marked as from the entry, while the stop in a loop reports 5, the node
        // passed in.
        entry[1] = 4;
        HiliteRemove(vi.H(), e);
    }
    EXPECT_EQ(SingleNodeExec(e, n.when, 0, 0, 5, 6), n.answer);
    EXPECT_EQ(vi.NodeEntry(5), n.after | 0xAB00);
    EXPECT_EQ(vi.NodeEntry(6), n.nextAfter);
    // The wait queue is made only when an element is parked, so it has to be tested for null
    // first.
    EXPECT_EQ(vi.H()->waitQueue && FirstInExecQ(vi.H()->waitQueue) == e, n.parked);
    // Only the highlight flag 0x02 puts the element on the list; the breakpoint and step flags
    // leave it off.
    EXPECT_EQ(HiliteOnList(vi.H(), e), (n.flags & 0x02) != 0);
    EXPECT_EQ(Told(), n.told);
}

INSTANTIATE_TEST_SUITE_P(Debugger, NodeStops, testing::ValuesIn(kNodeStops),
                         [](testing::TestParamInfo<NodeStop> const& info) { return info.param.name; });

TEST_F(DebugTest, ABadWhenIsReportedAndChangesNothing) {
    ResetVI vi(1, 8);
    // All eight flags are set, so if a bad value were taken for one of the three moments, the
    // entry, the queue or the messages would show it.
    vi.NodeEntry(5) = 0xFF;
    for (int32_t when : {3, -1}) {
        m_reports.clear();
        EXPECT_EQ(SingleNodeExec(vi.Clone(0), when, 0, 0, 5, 6), 0);
        EXPECT_TRUE(m_reports.contains("SingleNodeExec() bad whenCalled value!!"));
    }
    EXPECT_EQ(vi.NodeEntry(5), 0xFFu);
    EXPECT_EQ(vi.H()->waitQueue, nullptr);
    EXPECT_TRUE(Told().empty());
}

TEST_F(DebugTest, ReleasedElementsGoBackToTheirContextsAndLeaveTheHighlightList) {
    ResetVI vi(2, 8);
    TestContext home(3, 1, 2);
    // The highlight flag both parks an element and puts it on the list, so the release has two
    // things to undo.
    vi.NodeEntry(5) = 0x02;
    for (int32_t i = 0; i < 2; ++i) {
        vi.Clone(i)->owner = home.get();
        ASSERT_EQ(SingleNodeExec(vi.Clone(i), 0, 0, 0, 5, 6), 1);
    }
    static_cast<VirtualInstrument*>(vi.H()->vi)->SetVIInstrState(kVIStatePanelOpenToRun);
    Told().clear();
    ReleaseParkedElementsLocked(vi.H());
    EXPECT_EQ(ExecQCount(vi.H()->waitQueue), 0);
    // Elements come back in the order they were parked, into the queue of the context that owns
    // them. For each one, the highlight goes before the release is told.
    EXPECT_EQ(home.Queued(), (std::vector<QElement*>{vi.Clone(0), vi.Clone(1)}));
    EXPECT_EQ(Told(), (Strings{"unhighlighted 3", "released 3", "unhighlighted 4", "released 4"}));
    EXPECT_EQ(HilitePop(vi.H()), 0);
    // Empties the run queue, so that no element is still linked into it when the context and the
    // VI are torn down.
    while (DeQUnprotected(home.rq.runQ)) {
    }
}

TEST_F(DebugTest, AResetReleasesTheParkedElements) {
    ResetVI vi(1, 8);
    TestContext home(3, 1, 2);
    vi.NodeEntry(5) = 0x01;
    vi.Clone(0)->owner = home.get();
    ASSERT_EQ(SingleNodeExec(vi.Clone(0), 0, 0, 0, 5, 6), 1);
    // The reset must not leave an element behind in the wait queue: the one parked at the
    // breakpoint goes back to its own context.
    ASSERT_EQ(RemQEVIEntry(nullptr, vi.V()), 1);
    EXPECT_EQ(home.Queued(), (std::vector<QElement*>{vi.Clone(0)}));
    while (DeQUnprotected(home.rq.runQ)) {
    }
}

TEST_F(DebugTest, TheEndOfDebuggingReleasesAndForgetsUnlessTheVIIsQueuedToRun) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        ResetVI vi(1, 8);
        TestContext home(3, 1, 2);
        // EndVIDebugging is given the VI alone, so the hook has to name the data space that goes
        // with it.
        Hooks().mainDataSpace = vi.DS();
        auto* const v = static_cast<VirtualInstrument*>(vi.H()->vi);
        vi.NodeEntry(5) = 0x02;
        vi.Clone(0)->owner = home.get();
        ASSERT_EQ(SingleNodeExec(vi.Clone(0), 0, 0, 0, 5, 6), 1);
        // The bits are the instrument-state word's; the execution-state word
        // may hold 0x100 of its own and leaves debugging alone.
        v->SetExecState(kVIStatePanelOpenToRun | 0x2);
        EndVIDebugging(v);
        EXPECT_EQ(home.Queued().size(), 0u) << "not open for running";
        // The open bit is cleared in both passes and 0x2 is kept. A VI queued to run keeps its
        // parked element and its highlight table; otherwise the element goes home and the table is
        // freed.
        v->SetVIInstrState(kVIStatePanelOpenToRun | (queued ? kVIStateQueuedToRun : 0) | 0x2);
        EndVIDebugging(v);
        EXPECT_EQ(v->GetVIInstrState(), (queued ? kVIStateQueuedToRun : 0) | 0x2);
        EXPECT_EQ(home.Queued().size(), queued ? 0u : 1u);
        EXPECT_EQ(vi.H()->highlightTable == nullptr, !queued);
        // Once ended, nothing more to do.
        EndVIDebugging(v);
        // The data space dies with this pass of the loop, but the hook outlives it and would point
        // to freed memory.
        Hooks().mainDataSpace = nullptr;
        while (DeQUnprotected(home.rq.runQ)) {
        }
    }
}

// The caller of the VI: its call site at node 2 of its own table A.
struct PanelCaller {
    ResetVI caller{0, 4};
    VICallSite site{};
    // The VI finds its call site through its owner element, the caller's top. That element holds
    // the address of this object's own site member, so a PanelCaller must not be copied or moved.
    PanelCaller(ResetVI& vi, uint32_t flags) {
        site.flags = flags;
        site.node = 2;
        caller.Top()->callSite = &site;
        vi.V()->owner = caller.Top();
    }
};

// One row: the call-site flags and panel bytes before the test, then the start bytes after it and
// whether the panel is updated.
struct StartTest {
    char const* name;
    uint32_t flags;  // the caller's call-site flags
    uint8_t panelActive, byte33, byte34, byte35;
    uint8_t pendingStart, startedFromTop, retryRequested;  // bytes 25, 32, 26 after
    bool update;
};

std::ostream& operator<<(std::ostream& os, StartTest const& s) {
    return os << s.name;
}

// The low half of the flags decides first: when it is 0, the VI counts as started from the top and
// the panel bytes add nothing to pendingStart. Otherwise single bits of the high half or of the
// panel bytes set the start bits. Bit 12, for example, gives 0x3 together with a retry, and bit 15
// gives 0x1 without one.
StartTest const kStartTests[] = {
    {"NoCallSiteFlags", 0x210000, 1, 0, 0x04, 1, 0, 1, 0, true},
    {"NothingActive", 0x1, 0x2, 1, 0, 1, 0, 0, 0, false},
    {"Bit6OfTheHighHalf", 0x00600001, 0, 0, 0, 0, 0x2, 0, 0, false},
    {"Bit12OfTheHighHalfRetries", 0x10000001, 0, 0, 0, 0, 0x3, 1, 1, false},
    {"Bit13OfTheHighHalf", 0x20200001, 0, 0, 0, 0, 0x8, 0, 0, false},
    {"Bit15OfTheHighHalf", 0x80000001, 0, 0, 0, 0, 0x1, 1, 0, false},
    {"PanelActive", 0x1, 1, 0, 0x05, 0, 0x1, 1, 0, true},
    {"Byte33", 0x1, 1, 1, 0, 0, 0, 1, 0, false},
    {"Byte35Retries", 0x1, 1, 0, 0, 1, 0x3, 1, 1, false},
};

class StartTests : public DebugTest, public testing::WithParamInterface<StartTest> {};

TEST_P(StartTests, SetThePanelBytesFromTheCallSite) {
    StartTest const& s = GetParam();
    ResetVI vi(0, 4);
    PanelCaller c(vi, s.flags);
    DSHeader* const h = vi.H();
    h->panelActive = s.panelActive;
    h->panelActivity[0] = s.byte33;
    h->panelActivity[1] = s.byte34;
    h->panelActivity[2] = s.byte35;
    // Starting from 0x7 shows that both bytes are set afresh; old bits left in them would fail the
    // rows that expect 0.
    h->pendingStart = h->retryRequested = 0x7;
    h->panelTestPending = 1;
    EXPECT_EQ(RunStartPanelTest(h), 0);
    EXPECT_EQ(h->pendingStart, s.pendingStart);
    EXPECT_EQ(h->startedFromTop, s.startedFromTop);
    EXPECT_EQ(h->retryRequested, s.retryRequested);
    EXPECT_EQ(h->panelTestPending, 0);
    // Bit 0x2 of panelActive is always dropped. In the NothingActive row it is the only bit set,
    // and the panel is not taken as active.
    EXPECT_EQ(h->panelActive & 0x2, 0);
    // 0x200000 is cleared once the call site has flags in its low half.
    EXPECT_EQ(c.site.flags, (s.flags & 0xFFFF) ? s.flags & ~0x200000u : s.flags);
    EXPECT_EQ(Hooks().updates.size(), s.update ? 1u : 0u);
    // The caller's entry for node 2 has no flags in these rows, so nobody is watching the call and
    // no message is due.
    EXPECT_TRUE(PostedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Debugger, StartTests, testing::ValuesIn(kStartTests),
                         [](testing::TestParamInfo<StartTest> const& info) { return info.param.name; });

TEST_F(DebugTest, AWatchedStartMarksTableAAndTellsTheRemoteDebugger) {
    for (bool withTableB : {false, true}) {
        SCOPED_TRACE(withTableB);
        Hooks().posts.clear();
        ResetVI vi(0, 4);
        PanelCaller c(vi, 0x00800001);
        DSHeader* const h = vi.H();
        int32_t values[2] = {1, 3};
        if (withTableB) {
            h->tableB = values;
            h->tableBCount = 2;
        }
        // Flags on the caller's node 2 mean that the call is being watched, which is what makes
        // the start mark nodes and post a message.
        c.caller.NodeEntry(2) = 0x01;
        EXPECT_EQ(RunStartPanelTest(h), 0);
        // Without table B, node 1 gets 0x04. With table B holding 1 and 3, node 1 gets 0x40 and
        // node 3 gets 0x04.
        EXPECT_EQ(vi.NodeEntry(1), withTableB ? 0x40u : 0x04u);
        EXPECT_EQ(vi.NodeEntry(3), withTableB ? 0x04u : 0u);
        EXPECT_EQ(h->panelService & 0x2, 0x2);
        ASSERT_EQ(PostedMessages(), (std::vector<int32_t>{kExecMsgCallSiteNotify}));
        auto const& a = Hooks().posts[0].a;
        // The message names the VI and its data space first, then the caller's data space and the
        // node of the call.
        EXPECT_EQ(a[0], reinterpret_cast<intptr_t>(h->vi));
        EXPECT_EQ(a[1], reinterpret_cast<intptr_t>(h));
        EXPECT_EQ(a[2], reinterpret_cast<intptr_t>(c.caller.H()));
        EXPECT_EQ(a[3], 2);
        // The array is a local of this pass, so the header must let go of it before the VI is torn
        // down.
        h->tableB = nullptr;
        h->tableBCount = 0;
    }
}

// One row: how the header is prepared, the answer, and the messages posted. An answer of 0 goes
// with a posted deallocation request; 1 means that the run can end without waiting for the panel.
struct EndTest {
    char const* name;
    void (*arrange)(DSHeader* h);
    int32_t answer;
    std::vector<int32_t> posted;
};

std::ostream& operator<<(std::ostream& os, EndTest const& e) {
    return os << e.name;
}

// A reset in progress wins over the deallocation option. Option 1 asks by itself, while option 2
// counts only with a front panel. A watched node in table A posts a notice but does not change the
// answer.
EndTest const kEndTests[] = {
    {"NothingToDo", [](DSHeader*) {}, 1, {}},
    {"BeingReset",
     [](DSHeader* h) {
         h->viEntry.element.abort = 1;
         h->panelOptions = 1;
     },
     1,
     {}},
    {"DeallocationOption", [](DSHeader* h) { h->panelOptions = 1; }, 0, {kExecMsgAnxiousDealloc}},
    {"DeallocationWithAPanel",
     [](DSHeader* h) {
         // A static gives an address that is still valid after the lambda returns; the test checks
         // only that a panel is there.
         static char panel;
         h->panelOptions = 2;
         h->frontPanel = &panel;
     },
     0,
     {kExecMsgAnxiousDealloc}},
    {"DeallocationOptionWithoutAPanel", [](DSHeader* h) { h->panelOptions = 2; }, 1, {}},
    {"AnElementAsked", [](DSHeader* h) { h->deallocWanted = 1; }, 0, {kExecMsgAnxiousDealloc}},
    {"TableAWatched", [](DSHeader* h) { *TableAEntry(h, 1) = 0x01; }, 1, {kExecMsgCallSiteNotify}},
};

class EndTests : public DebugTest, public testing::WithParamInterface<EndTest> {};

TEST_P(EndTests, AnswerWhetherThePanelMustBeServiced) {
    ResetVI vi(0, 4);
    DSHeader* const h = vi.H();
    h->panelService = 0x3;
    GetParam().arrange(h);
    EXPECT_EQ(RunEndPanelTest(h), GetParam().answer);
    // Bit 0x2, which a watched start sets, is cleared at the end of the run whatever the answer;
    // bit 0x1 is left alone.
    EXPECT_EQ(h->panelService, 0x1);
    EXPECT_EQ(PostedMessages(), GetParam().posted);
    if (GetParam().answer == 0) {
        // The request carries the data space and the VI element, the two things needed to carry on
        // with the run later.
        EXPECT_EQ(Hooks().posts[0].a[0], reinterpret_cast<intptr_t>(h));
        EXPECT_EQ(Hooks().posts[0].a[1], reinterpret_cast<intptr_t>(&h->viEntry.element));
    }
    // The panel pointer may lead to a plain char, so it is removed before the VI is torn down.
    h->frontPanel = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Debugger, EndTests, testing::ValuesIn(kEndTests),
                         [](testing::TestParamInfo<EndTest> const& info) { return info.param.name; });

TEST_F(DebugTest, TheAnxiousSettingAsksForDeallocation) {
    ResetVI vi(0, 4);
    // The settings are shared by the whole program. The old value is put back even if the check
    // fails, because EXPECT_EQ does not leave the test.
    int32_t const saved = gMGConfigSettings[39];
    gMGConfigSettings[39] = 1;
    EXPECT_EQ(RunEndPanelTest(vi.H()), 0);
    gMGConfigSettings[39] = saved;
    EXPECT_EQ(PostedMessages(), (std::vector<int32_t>{kExecMsgAnxiousDealloc}));
}

TEST_F(DebugTest, ACallerStoppedAtTheCallSiteIsToldAtTheEnd) {
    ResetVI vi(0, 4);
    PanelCaller c(vi, 0x1);
    // Two things are needed for the notice: the VI's mark that its call site was flagged, and a
    // flag on the caller's node, here 0x02 on node 2. The panel itself needs no service, so the
    // answer stays 1.
    vi.H()->callSiteFlagged = 1;
    c.caller.NodeEntry(2) = 0x02;
    EXPECT_EQ(RunEndPanelTest(vi.H()), 1);
    EXPECT_EQ(PostedMessages(), (std::vector<int32_t>{kExecMsgCallSiteNotify}));
}

}  // namespace ZB_FILE_LOCAL
