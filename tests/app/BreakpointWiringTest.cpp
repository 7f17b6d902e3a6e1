// Breakpoints as the real start-up leaves them: the kernel's stop and pause
// become internal messages whose handlers tell the host in order, the slot
// of PrimeDiagNodes answers, and a context's VIs are asked whether active.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SandboxedEngine.h"
#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "diagram/calls/DebugNotices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "editor/vistate/VIExecStates.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/GenCallbackSlots.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

// One call of the hostNotice hook, kept whole. The defaulted comparison lets a test match a
// complete vector, so a wrong order fails just as a wrong value does.
struct HostNotice {
    VirtualInstrument* vi;
    uint32_t op;
    int32_t w0, w1, w2;
    bool operator==(HostNotice const&) const = default;
};

// The hook lambdas capture nothing, so what they record has to live outside the fixture. SetUp
// empties it for each test.
std::vector<HostNotice> gSent;

// A VI on the test set of the first context, with a data space.
class BreakpointWiringTest : public SandboxedEngineTest {
public:
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        m_context = ZBContextList().First();
        ASSERT_NE(m_context, nullptr);
        // The leading byte is the name's length, 6 for "brk.vi". The literal is split because b is
        // a hex digit and would otherwise be read as part of the \x escape.
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06"
                                                                "brk.vi"),
                         m_context);
        MgErr err = 1;
        m_ds = DataSpace::CreateDefault(&err, m_vi.get(), 8, 1024, &m_map);
        ASSERT_NE(m_ds, nullptr) << err;
        m_vi->SetDataBlock(m_ds);
        m_vi->SetExecState(1);
        AddToTestSet(m_vi.get());
        gSent.clear();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so m_vi is still null if the
        // context check stopped it.
        if (!m_vi)
            return;
        RemoveFromTestSet(m_vi.get());
        // The VI lets go of the data space before it is freed; m_vi itself lives on until the
        // fixture is destroyed and must not keep a dangling pointer.
        m_vi->SetDataBlock(nullptr);
        DataSpace::Free(m_ds);
    }

    // Hands the queued internal messages to the main event procedure.
    static void Pump() {
        WEvent e{};
        // Runs until no event is left. Both signs of the message code are handled, and events of
        // other kinds are taken off the queue and dropped.
        while (WGetNextEvent(&e))
            if (e.what == kWEvZBMessage || e.what == -kWEvZBMessage)
                HandleZBMessage(e);
    }

    ZBContext* m_context = nullptr;
    DSTM m_map;
    std::unique_ptr<VirtualInstrument> m_vi;
    DataSpace* m_ds = nullptr;
    HookSlotsRestored m_hooks;
};

TEST_F(BreakpointWiringTest, StopPauseAndShowReachTheHostInOrder) {
    // Returning true tells the caller that the host took the notice; the next test returns false
    // to get the other path.
    gDiagramDebugHooks.hostNotice.store([](VirtualInstrument* vi, uint32_t op, int32_t w0, int32_t w1, int32_t w2) {
        gSent.push_back({vi, op, w0, w1, w2});
        return true;
    });
    // The test does not set these two slots itself, so a null here means start-up left them empty.
    auto const breakpointAt = gExecDebugHooks.breakpointAt.load();
    auto const viPaused = gExecDebugHooks.viPaused.load();
    ASSERT_TRUE(breakpointAt && viPaused);
    breakpointAt(m_vi.get(), 0x01, 12, 1);
    viPaused(m_vi.get());
    EXPECT_EQ(PostShowBreakObj(m_vi.get()), mgNoErr);
    Pump();
    VirtualInstrument* const vi = m_vi.get();
    // The arguments 0x01, 12, 1 come back as w0 to w2 of op 1151. The pause (1117) and the show
    // request (1150) carry only the VI, so their words are 0.
    EXPECT_EQ(gSent, (std::vector<HostNotice>{{vi, 1151, 0x01, 12, 1}, {vi, 1117, 0, 0, 0}, {vi, 1150, 0, 0, 0}}));
}

TEST_F(BreakpointWiringTest, AStopNoHostTakesPausesTheVIOfItsContext) {
    gDiagramDebugHooks.hostNotice.store([](VirtualInstrument*, uint32_t, int32_t, int32_t, int32_t) { return false; });
    // Checks the precondition first, so that a VI outside the context is not mistaken for a pause
    // that failed.
    ASSERT_TRUE(m_context->ContainsVI(m_vi.get()));
    PostEnQRunQorPause(m_vi.get(), 1, 3, 0);
    Pump();
    EXPECT_TRUE(m_vi->GetVIInstrState() & kInstrPauseApplied);
    // Clears the pause flag and returns to the state SetUp gave, before TearDown takes the VI
    // apart.
    m_vi->SetVIInstrState(0);
    m_vi->SetExecState(1);
}

TEST_F(BreakpointWiringTest, ANoticeOfAVIGoneTellsNobody) {
    gDiagramDebugHooks.hostNotice.store([](VirtualInstrument* vi, uint32_t op, int32_t w0, int32_t w1, int32_t w2) {
        gSent.push_back({vi, op, w0, w1, w2});
        return true;
    });
    // The object stays alive and only its membership goes, so the empty gSent below depends on the
    // test set and not on a dead pointer.
    RemoveFromTestSet(m_vi.get());
    PostEnQRunQorPause(m_vi.get(), 1, 2, 3);
    PostShowBreakObj(m_vi.get());
    Pump();
    // TearDown removes the VI again, so it goes back first.
    AddToTestSet(m_vi.get());
    EXPECT_TRUE(gSent.empty());
}

TEST_F(BreakpointWiringTest, TheSlotTheContextAndTheResetAsk) {
    auto const prime = reinterpret_cast<void (*)()>(GenCallbackSlotRoutine(455));
    ASSERT_NE(prime, nullptr);
    prime();
    auto const anyActive = GetContextServices().anyVIActive;
    ASSERT_NE(anyActive, nullptr);
    EXPECT_FALSE(anyActive(m_context));
    // State 2 counts as active where state 1 did not; it is the only change between the two
    // answers.
    m_vi->SetExecState(2);
    EXPECT_TRUE(anyActive(m_context));
    m_vi->SetExecState(1);

    auto const needsUpdate = gExecCommandHooks.panelNeedsUpdateAfterReset.load();
    ASSERT_NE(needsUpdate, nullptr);
    // Only the low byte of nodes after the first counts: 0xFF sits in node 0, and 0x100 and 0x200
    // have a low byte of 0. Setting bit 0 makes the last one 0x201, which turns the answer to
    // true.
    uint32_t nodes[3] = {0xFF, 0x100, 0x200};
    m_ds->Header()->tableA = nodes;
    m_ds->Header()->tableACount = 3;
    EXPECT_FALSE(needsUpdate(m_vi.get())) << "node 0 and the high bytes are no flags";
    nodes[2] |= 0x01;
    EXPECT_TRUE(needsUpdate(m_vi.get()));
    // The table is a local array, so the header must drop it before the test returns. The false
    // answer below also shows that the next true comes from the probe alone.
    m_ds->Header()->tableA = nullptr;
    m_ds->Header()->tableACount = 0;
    EXPECT_FALSE(needsUpdate(m_vi.get()));
    // A probe hooked on the data space.
    uint32_t const verifier = m_ds->Header()->verifier;
    m_ds->Header()->verifier = kDataSpaceTag;
    m_ds->Header()->probeList = m_vi.get();
    EXPECT_TRUE(needsUpdate(m_vi.get()));
    m_ds->Header()->probeList = nullptr;
    m_ds->Header()->verifier = verifier;
}

TEST_F(BreakpointWiringTest, TheHostsHighlightAndTableCommandsReachTheDataSpace) {
    RTCommandHooks const& hooks = GetRTCommandHooks();
    ASSERT_TRUE(hooks.removeFromHiliteList && hooks.disposeHiliteList && hooks.setPTabCallFlags);
    DSHeader* const h = m_ds->Header();
    h->topElement.index = 1;
    h->viEntry.element.index = 2;
    h->topElement.ds = h->viEntry.element.ds = h;
    ASSERT_NE(HiliteAdd(h, &h->topElement), nullptr);
    ASSERT_NE(HiliteAdd(h, &h->viEntry.element), nullptr);
    hooks.removeFromHiliteList(m_ds, 1);
    // Index 99 matches neither element, and the removal must leave the list as it is.
    hooks.removeFromHiliteList(m_ds, 99);
    EXPECT_FALSE(HiliteOnList(h, &h->topElement));
    EXPECT_TRUE(HiliteOnList(h, &h->viEntry.element));
    // The second element is still listed here, so disposal is tried on a list that is not empty.
    hooks.disposeHiliteList(m_ds);
    EXPECT_EQ(h->highlightTable, nullptr);

    ParamTable table{};
    table.key = 5;
    h->paramTable = &table;
    hooks.setPTabCallFlags(m_ds, 5, 0x200);
    EXPECT_EQ(table.flags, 0x200u);
    // Unhooks the local table before it goes out of scope and TearDown frees the data space.
    h->paramTable = nullptr;
}

}  // namespace ZB_FILE_LOCAL
