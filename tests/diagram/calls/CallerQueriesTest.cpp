// What the protocols ask about a data space: its caller and calling node,
// the topmost caller, the parameter table of a key, and whether its VI is
// active or running paused.
#include "diagram/calls/CallerQueries.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/support/DataServicesScope.h"
#include "editor/vistate/ContextVIReset.h"
#include "exec/dataspace/DataSpace.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

// Makes a VI whose name is length-prefixed: the byte 4, then the four characters of q.vi. The
// caller owns it, so it must outlive every header or pointer that refers to it in a test.
std::unique_ptr<VirtualInstrument> MakeVI(uint32_t state = 1) {
    auto vi =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x04"
                                                         "q.vi"));
    vi->SetExecState(state);
    return vi;
}

// The callee's data space held by the caller's element at the node.
void CallFrom(DSHeader& callee, DSHeader& caller, QElement& element, VICallSite& site, int32_t node) {
    // Builds the link the queries follow: the callee's owner leads to the element, the element to
    // the caller's data space, and its call site to the node number. Plain addresses are stored,
    // so element, site and both headers must stay alive until the last query.
    site.node = node;
    element.callSite = &site;
    element.ds = &caller;
    callee.viEntry.owner = &element;
}

TEST(CallerQueriesTest, ACallerIsTheOwningElementOfAnotherDataSpace) {
    auto const callerVI = MakeVI();
    DSHeader callee{}, caller{};
    caller.vi = callerVI.get();
    VirtualInstrument* vi = callerVI.get();
    // The outputs start as a real VI and -5, so the null and 0 expected below show that a query
    // without a caller clears them instead of leaving them alone.
    int32_t node = -5;
    EXPECT_EQ(GetCallerNIdx(&callee, &vi, &node), 0) << "no owner";
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(node, 0);
    // A data space owned by its own topElement runs at top level, so this counts as having no
    // caller although the owner pointer is set.
    callee.viEntry.owner = &callee.topElement;
    EXPECT_EQ(GetCallerNIdx(&callee, &vi, &node), 0) << "its own top element";
    EXPECT_EQ(GetCallerDS(&callee, &vi), nullptr);

    QElement element{};
    VICallSite site{};
    CallFrom(callee, caller, element, site, 7);
    EXPECT_NE(GetCallerNIdx(&callee, &vi, &node), 0);
    EXPECT_EQ(vi, callerVI.get());
    EXPECT_EQ(node, 7);
    int32_t second = 9;
    // Cleared so that the next check cannot pass on the VI left by the previous query.
    vi = nullptr;
    EXPECT_NE(GetCallerVI(&callee, &vi, &second), 0);
    EXPECT_EQ(vi, callerVI.get());
    // The call site says node 7 and the variable held 9, yet GetCallerVI leaves 0: it answers with
    // the VI and does not report the node.
    EXPECT_EQ(second, 0);
    // The VI output is optional here; a null data space in the next call still clears the output
    // it was given.
    EXPECT_EQ(GetCallerDS(&callee, nullptr), &caller);
    EXPECT_EQ(GetCallerDS(nullptr, &vi), nullptr);
    EXPECT_EQ(vi, nullptr);
}

TEST(CallerQueriesTest, TheTopCallerWhileRunningAndTheStopAtState9) {
    // The chain is bottom called by middle, middle called by top, with ids 3, 2 and 1. Only the
    // middle VI is in state 9, so the two ways of walking up end at different data spaces.
    auto const top = MakeVI(2), middle = MakeVI(9), bottom = MakeVI(2);
    DSHeader t{}, m{}, b{};
    t.vi = top.get();
    m.vi = middle.get();
    b.vi = bottom.get();
    t.uniqueId = 1;
    m.uniqueId = 2;
    b.uniqueId = 3;
    QElement e1{}, e2{};
    VICallSite s1{}, s2{};
    CallFrom(b, m, e1, s1, 4);
    CallFrom(m, t, e2, s2, 5);
    EXPECT_EQ(GetTopCallerDSId(&b, 0), 0u) << "not running";
    // Without this hold the answer is 0 even though the chain is fully linked.
    b.callerHolds = 1;
    EXPECT_EQ(GetTopCallerDSId(&b, 0), 1u);
    // With 1 as second argument the walk ends at the middle data space, whose VI is in state 9,
    // and gives 2; with 0 it goes on to the top and gives 1.
    EXPECT_EQ(GetTopCallerDSId(&b, 1), 2u);
    EXPECT_EQ(GetTopCallerDSId(nullptr, 1), 0u);
}

TEST(CallerQueriesTest, TheFlagsGoToTheFirstTableOfTheKey) {
    ParamTable first{}, second{}, third{};
    first.key = 10;
    second.key = 20;
    third.key = 20;
    first.nextNode = &second;
    second.nextNode = &third;
    // The second and third tables share key 20, and each starts with a bit set, which shows both
    // that the search ends at the first match and that old flags are kept: 0x1 with 0x100 added is
    // 0x101.
    first.flags = second.flags = third.flags = 0x1;
    DSHeader h{};
    h.paramTable = &first;
    SetDSParamTableFlags(&h, 20, 0x100);
    // A key that no table has, like a null data space in the next call, changes nothing.
    SetDSParamTableFlags(&h, 30, 0x200);
    SetDSParamTableFlags(nullptr, 20, 0x400);
    EXPECT_EQ(first.flags, 0x1u);
    EXPECT_EQ(second.flags, 0x101u);
    EXPECT_EQ(third.flags, 0x1u);
}

TEST(CallerQueriesTest, ActiveAndRunningPausedByStateDataSpaceAndInstrumentState) {
    DataServicesScope services;
    struct Case {
        uint32_t state;
        uint8_t running;
        uint32_t instrState;
        bool active;
        bool runningWithFlags;
    };
    // State 1 is inactive until callerHolds or bit 0x400 makes it active; that bit does the same
    // for 5 and 13 but not for 3, while 2, 6 and 7 are active without it. Running with flags is
    // true in the rows with state 9, 12 or 0x12 and both bits of 0xC0; state 6 with the same bits
    // stays false.
    Case const cases[] = {
        {1, 0, 0, false, false},    {1, 1, 0, true, false},      {1, 0, 0x400, true, false},
        {5, 0, 0x400, true, false}, {13, 0, 0x400, true, false}, {3, 0, 0x400, false, false},
        {2, 0, 0, true, false},     {6, 0, 0, true, false},      {7, 0, 0, true, false},
        {9, 0, 0xC0, true, true},   {12, 0, 0xC0, true, true},   {2, 0, 0x40, true, false},
        {2, 0, 0x80, true, false},  {6, 0, 0xC0, true, false},   {0x12, 0, 0xC0, true, true},
    };
    // Shared by the data spaces of all rows, so it is declared outside the loop and outlives each
    // of them.
    DSTM map;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " running " << int(c.running) << " instrState 0x"
                                        << std::hex << c.instrState);
        auto const vi = MakeVI(c.state);
        vi->SetVIInstrState(c.instrState);
        MgErr err = 1;
        DataSpace* const ds = DataSpace::CreateDefault(&err, vi.get(), 8, 1024, &map);
        ASSERT_NE(ds, nullptr);
        ds->Header()->callerHolds = c.running;
        vi->SetDataBlock(ds);
        EXPECT_EQ(VIIsActive(vi.get()), c.active);
        EXPECT_EQ(VIIsRunningWithFlags(vi.get()), c.runningWithFlags);
        // The VI lives until the end of the iteration, so it must let go of the data space before
        // that is freed.
        vi->SetDataBlock(nullptr);
        DataSpace::Free(ds);
    }
    EXPECT_FALSE(VIIsActive(nullptr));
    EXPECT_FALSE(VIIsRunningWithFlags(nullptr));
}

}  // namespace ZB_FILE_LOCAL
