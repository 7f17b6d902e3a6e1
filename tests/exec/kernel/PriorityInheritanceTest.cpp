// Priority inheritance: a callee runs at the highest effective priority of
// its callers' data spaces, on the system of that priority, and drops back
// when the caller goes; the walk goes on to callees only while priorities
// change.
#include <gtest/gtest.h>

#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/PriorityInheritance.h"
#include "exec/support/ReservationTestSupport.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/VICodeProcs.h"
#include "exec/kernel/VIGoRights.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;
using namespace reservation_test;

// Builds small call graphs, sets priorities by hand and checks what MarkCallersChanged makes of
// them. Each VI has a priority of its own, and its data space header holds the effective one,
// which the walk recomputes from the callers before it goes down to the callees. The graph has to
// be linked in both directions first, and a change to it takes effect with the next call of
// MarkCallersChanged. One test also runs an element, to show that the new system is really used.
class PriorityInheritanceTest : public ExecSystemsTest {
protected:
    void SetUp() override {
        ExecSystemsTest::SetUp();
        gRuns.Clear();
    }
    DataServicesScope m_services;
    HookScope m_hooks;
    OwnDataBlocks m_blocks;
};

// A VI of its own priority whose data space has the effective one.
struct PrioVI {
    // Own and effective priority are given separately, so a test can start from a stale state that
    // the walk has to correct or leave alone.
    TestVI vi{VISpec{}};
    PrioVI(OwnDataBlocks& blocks, int16_t own, uint8_t effective) {
        vi.VI()->SetPriority(own);
        vi.H()->ownPriority = static_cast<uint8_t>(own);
        vi.H()->priority = effective;
        // The class follows the caller, so the system depends on the effective priority.
        vi.H()->execClass = kSameAsCallerClass;
        blocks.Link(vi.VI(), vi.DS());
    }
    VirtualInstrument* VI() { return vi.VI(); }
    DSHeader* H() { return vi.H(); }
};

void Calls(VirtualInstrument* caller, VirtualInstrument* callee) {
    // Appended at the end of both lists: the callee looks up its callers to find the highest
    // priority, and the walk goes down through the callees.
    caller->AddCallee(callee, caller->Callees().Size());
    callee->AddCaller(caller, callee->Callers().Size());
}

TEST_F(PriorityInheritanceTest, CalleeTakesItsHighestCallerAndDropsBackWhenItGoes) {
    PrioVI low(m_blocks, 1, 1), high(m_blocks, 3, 3), callee(m_blocks, 1, 1), leaf(m_blocks, 1, 1);
    Calls(low.VI(), callee.VI());
    Calls(high.VI(), callee.VI());
    Calls(callee.VI(), leaf.VI());

    // The callee becomes 3, the highest of its own 1 and its callers' 1 and 3. The leaf is not
    // named in the call and changes through the walk.
    MarkCallersChanged(callee.VI());
    int32_t const highSystem = SystemForPriorityAndClass(3, kStandardClass);
    // If both priorities were served by one system, the checks on execSystem would prove nothing.
    EXPECT_NE(highSystem, SystemForPriorityAndClass(1, kStandardClass));
    EXPECT_EQ(callee.H()->ownPriority, 1);
    EXPECT_EQ(callee.H()->priority, 3);
    EXPECT_EQ(callee.H()->execSystem, highSystem);
    EXPECT_EQ(callee.H()->priorityRow, GetExecSystemTables().byPriority[3]);
    EXPECT_EQ(leaf.H()->priority, 3) << "the change goes on to the callees";

    // Its top element runs on the high-priority system.
    ASSERT_EQ(StartExecThreads(highSystem), mgNoErr);
    // Set up before the element is prepared, and paired with DisposeVIEntry at the end.
    EXPECT_EQ(InitVIEntry(&callee.H()->viEntry, 0), mgNoErr);
    VINormalInitCProcsHelper(callee.H());
    ASSERT_EQ(NormalVIInitProc(callee.H()), mgNoErr);
    callee.vi.Table().codeEntry = RunBody;
    gExecPostZBMessage.store(LogPost);
    PrepareTopElement(callee.vi.DS(), callee.H()->priority, true);
    // Waits for the post of this data space, since the run happens on another thread and its
    // record is read next.
    ASSERT_TRUE(WaitFor([&] { return gRuns.PostsOf(6, reinterpret_cast<intptr_t>(callee.vi.DS())) == 1; }));
    EXPECT_EQ(gRuns.Runs(), (std::vector<std::pair<DSHeader const*, int32_t>>{{callee.H(), highSystem}}));

    // Both directions have to be cut, the caller's list and the callee's.
    high.VI()->RemoveCallee(callee.VI());
    callee.VI()->RemoveCaller(high.VI());
    MarkCallersChanged(callee.VI());
    // Back to 1, the highest of what is left: its own 1 and the 1 of the low caller.
    EXPECT_EQ(callee.H()->priority, 1);
    EXPECT_EQ(callee.H()->execSystem, SystemForPriorityAndClass(1, kStandardClass));
    EXPECT_EQ(leaf.H()->priority, 1);
    DisposeVIEntry(&callee.H()->viEntry, 0);
}

TEST_F(PriorityInheritanceTest, WalkStopsWherePrioritiesDoNotChange) {
    // The leaf is left at 1 below a caller at 2 on purpose: a walk that reached it would raise it
    // to 2.
    PrioVI top(m_blocks, 2, 2), mid(m_blocks, 2, 2), leaf(m_blocks, 1, 1);
    Calls(top.VI(), mid.VI());
    Calls(mid.VI(), leaf.VI());
    MarkCallersChanged(top.VI());
    EXPECT_EQ(mid.H()->priority, 2);
    EXPECT_EQ(leaf.H()->priority, 1) << "mid did not change: leaf is not walked";

    // A VI that calls itself, and a reentrant one without a caller data
    // space, end their walks.
    PrioVI self(m_blocks, 1, 1);
    // The VI is its own caller and callee, a cycle in which the walk must still come to an end.
    Calls(self.VI(), self.VI());
    MarkCallersChanged(self.VI());
    EXPECT_EQ(self.H()->priority, 1);
    // Starts with effective 0, so the walk does see a change, to its own 2, and then meets the
    // same VI again as its callee.
    PrioVI reentrant(m_blocks, 2, 0);
    reentrant.VI()->SetVIFlags(0x20);
    Calls(reentrant.VI(), reentrant.VI());
    MarkCallersChanged(reentrant.VI());
    EXPECT_EQ(reentrant.H()->priority, 2);
}

TEST_F(PriorityInheritanceTest, ReentrantDataSpacesFollowTheirCallerDataSpace) {
    PrioVI caller(m_blocks, 3, 3), clone(m_blocks, 1, 1);
    clone.VI()->SetVIFlags(0x20);
    // No call link is made here: the priority 3 comes through this field alone.
    clone.H()->callerDataSpace = caller.vi.DS();
    MarkCallersChanged(clone.VI());
    EXPECT_EQ(clone.H()->priority, 3);

    // Its own 4 now beats the 3 of the caller data space, so the highest value wins here too.
    clone.VI()->SetPriority(4);
    MarkCallersChanged(clone.VI());
    EXPECT_EQ(clone.H()->priority, 4) << "its own priority is higher";
}

TEST_F(PriorityInheritanceTest, SubroutinePriorityUsesTheNormalRowAndIsNeverInherited) {
    PrioVI sub(m_blocks, kSubroutinePriority, kSubroutinePriority);
    MarkCallersChanged(sub.VI());
    EXPECT_EQ(sub.H()->priority, kSubroutinePriority);
    // The header keeps the subroutine priority, while its row and system are those of normal
    // priority.
    EXPECT_EQ(sub.H()->priorityRow, GetExecSystemTables().byPriority[kNormalPriority]);
    EXPECT_EQ(sub.H()->execSystem, SystemForPriorityAndClass(kNormalPriority, kStandardClass));

    VISpec global;
    // A VI of this type is passed over: its priority is 3, yet ownPriority in the header stays 0.
    global.viType = 4;
    TestVI other(global);
    other.VI()->SetPriority(3);
    m_blocks.Link(other.VI(), other.DS());
    MarkCallersChanged(other.VI());
    EXPECT_EQ(other.H()->ownPriority, 0) << "not a runnable kind";
}

}  // namespace ZB_FILE_LOCAL
