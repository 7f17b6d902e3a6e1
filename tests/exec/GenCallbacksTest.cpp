// The callback table as compiled code finds it: its size and last slot, the
// slots without a routine, the unsupported and stand-in slots, and the
// routines the layers install into it.
#include "exec/sched/GenCallbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "data/DataTDServices.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTDynamicData.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "data/variant/ZbVariantGDataAPI.h"
#include "exec/sched/AutomationStubs.h"
#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/CleanupVIRefs.h"
#include "exec/code/ClumpJoin.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/ExecGenCallbacks.h"
#include "exec/dataspace/ExecWaits.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/SubrVICalls.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "manager/app/GenCallbackSlotNumbers.h"
#include "manager/app/GenCallbackSlots.h"
#include "objmgr/sessions/GenericSessionExports.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/SlotExpectations.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDUtility.h"

namespace ZB_FILE_LOCAL {

using SlotRoutine = MgErr (*)();

// The table holds plain addresses, so the entry is cast to a routine type before the call. No
// arguments are passed, so it suits only slots whose routine needs none.
MgErr CallSlot(int32_t slot) {
    return reinterpret_cast<SlotRoutine>(gGenCallbacks[slot])();
}

// The slots that must hold NonExistantRoutine. The whole set is compared, so giving one of these
// slots a routine, or taking the routine from another slot, calls for a change here too.
std::set<int32_t> const kEmptySlots = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                                       15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,
                                       34,  35,  36,  38,  39,  40,  41,  45,  46,  47,  48,  49,  50,  51,  427,
                                       693, 715, 732, 735, 736, 737, 738, 767, 776, 777, 815, 825};

TEST(GenCallbacksTest, TheTableHasItsSizeAndHoldsItselfInItsLastSlot) {
    // The size is spelled out instead of taken from kGenCallbackCount, so a slot added or dropped
    // fails here. 858 slots are numbered 0 to 857, which makes 857 the last one.
    EXPECT_EQ(sizeof gGenCallbacks / sizeof gGenCallbacks[0], 858u);
    EXPECT_EQ(gGenCallbacks[857], reinterpret_cast<uintptr_t>(gGenCallbacks));
    // Slots without a routine are included: they hold the address of NonExistantRoutine, not zero.
    for (size_t slot = 0; slot < kGenCallbackCount; ++slot)
        EXPECT_NE(gGenCallbacks[slot], 0u) << slot;
    // An intact table passes the check without a report; the next test runs the same check on a
    // spoiled last slot.
    CapturedReports reports;
    CheckCallbackTable();
    EXPECT_EQ(reports.count(), 0u);
}

TEST(GenCallbacksTest, ALastSlotThatIsNotTheTableIsOutOfSync) {
    uintptr_t const saved = gGenCallbacks[kGenCallbackSelfSlot];
    // The wrong value is the table's own address plus one word. It is neither zero nor far off, so
    // only a comparison with the exact address notices it.
    gGenCallbacks[kGenCallbackSelfSlot] = saved + sizeof(uintptr_t);
    {
        CapturedReports reports;
        CheckCallbackTable();
        ASSERT_EQ(reports.count(), 1u);
        // Control returns from the check although its report has the abort level, so the test can
        // go on to put the slot back.
        EXPECT_EQ(reports.last().level, kDAbort);
        EXPECT_EQ(reports.last().text, "Callback table is out of sync");
    }
    gGenCallbacks[kGenCallbackSelfSlot] = saved;
}

TEST(GenCallbacksTest, ExactlyTheSlotsWithoutARoutineHoldNonExistantRoutine) {
    std::set<int32_t> holding;
    for (int32_t slot = 0; slot < static_cast<int32_t>(kGenCallbackCount); ++slot)
        if (gGenCallbacks[slot] == reinterpret_cast<uintptr_t>(&NonExistantRoutine))
            holding.insert(slot);
    EXPECT_EQ(holding, kEmptySlots);
}

TEST(GenCallbacksTest, BaseSlotsHoldTheirRoutinesFromTheStart) {
    // With no rows the loop below would pass without having compared anything.
    ASSERT_GT(gGenCallbackSlotCount, 0u);
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i)
        EXPECT_EQ(gGenCallbacks[gGenCallbackSlots[i].slot], gGenCallbackSlots[i].address) << gGenCallbackSlots[i].name;
}

// The unsupported and automation slots answer 53 without a report.
TEST(GenCallbacksTest, UnsupportedAndAutomationSlotsAnswer53Silently) {
    for (int32_t slot : {653, 654, 655})
        EXPECT_EQ(gGenCallbacks[slot], reinterpret_cast<uintptr_t>(&ReturnNotSupported)) << slot;
    struct Case {
        int32_t slot;
        SlotRoutine routine;
    };
    // The rows do not form one range: 656, 657, 664 to 668, 672 and 673 are left out, so this test
    // says nothing about them.
    Case const cases[] = {
        {653, ReturnNotSupported},
        {654, ReturnNotSupported},
        {655, ReturnNotSupported},
        {658, ClearVariantCookie},
        {659, IsZbVariantOfOleVariantType},
        {660, DoesZbVariantContainOleVariantType},
        {661, OleGetDispatchPtrFromAutoRefNum},
        {662, OleGetAutoRefNumFromDispatchPtr},
        {663, OleQueryInterface},
        {669, FreeAllocDualArgFunc},
        {670, PopDualArgFunc},
        {671, PropAutoPushArgFunc},
        {674, ClearVariantBlock},
        {675, PushDualArgFunc},
        {676, InvokePushArgFunc},
        {677, InvokeFreeAllocArgFunc},
        {678, InvokePopArgFunc},
        {679, OleGetSystemLcid},
        {680, TryCatchCOMWrapperFunction},
        {681, OleCheckHresultStatus},
        {682, OleFreeInterfacePtr},
        {683, OleGetInterfacePtrFromTypeDescriptor},
    };
    // One capture spans all the rows, so a report from a single slot is enough to make the count
    // at the end differ from zero.
    CapturedReports reports;
    for (Case const& c : cases) {
        // The address is compared as well as the answer. All these routines give the same answer,
        // so two swapped slots would otherwise go unnoticed.
        EXPECT_EQ(gGenCallbacks[c.slot], reinterpret_cast<uintptr_t>(c.routine)) << c.slot;
        EXPECT_EQ(CallSlot(c.slot), mgNotSupported) << c.slot;
    }
    EXPECT_EQ(reports.count(), 0u);
}

TEST(GenCallbacksTest, ASlotNotServedYetReportsItselfAndAnswers53) {
    struct Case {
        int32_t slot;
        char const* text;
    };
    // The texts spell out the slot numbers, so they also pin the constants: kSlotCompareSceneRefs
    // has to be 856 for its row to pass.
    Case const cases[] = {
        {kSlotConvertFlatQantoDataToZbVariant, "callback slot 552 (ConvertFlatQantoDataToZbVariant) is not served yet"},
        {kSlotVariantArrayToQantoArray, "callback slot 711 (VariantArrayToQantoArray) is not served yet"},
        {kSlotCompareSceneRefs, "callback slot 856 (CompareSceneRefs) is not served yet"},
    };
    for (Case const& c : cases) {
        // A new capture for each row, so that the count of one belongs to this slot alone.
        CapturedReports reports;
        // The answer is the same as that of the unsupported slots; what tells the two kinds apart
        // is the warning that comes with it.
        EXPECT_EQ(CallSlot(c.slot), mgNotSupported);
        ASSERT_EQ(reports.count(), 1u) << c.slot;
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().text, c.text);
    }
}

MgErr InstalledRoutine() {
    return 12;
}

TEST(GenCallbacksTest, AnInstalledRoutineReplacesTheStandInUntilRemoved) {
    HookSlotsRestored const hooks;
    // This step links the slot installs to the callback table. Without a sink an installed routine
    // does not get into gGenCallbacks, as the next test shows.
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    // Read before the install, because this is the address that the removal has to bring back.
    uintptr_t const standIn = gGenCallbacks[771];
    uintptr_t const routine = reinterpret_cast<uintptr_t>(&InstalledRoutine);
    ASSERT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", routine), mgNoErr);
    EXPECT_EQ(gGenCallbacks[771], routine);
    EXPECT_EQ(CallSlot(771), 12);
    ASSERT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", 0), mgNoErr);
    EXPECT_EQ(gGenCallbacks[771], standIn);
    CapturedReports reports;
    EXPECT_EQ(CallSlot(771), mgNotSupported);
    EXPECT_EQ(reports.last().text, "callback slot 771 (DotNetReleaseInstance) is not served yet");
}

TEST(GenCallbacksTest, RoutinesInstalledBeforeTheStepReachTheTable) {
    HookSlotsRestored const hooks;
    // With no sink the install below has nothing to hand the routine on to, which is the situation
    // of a layer that installs before the step has run.
    SetGenCallbackSlotSink(nullptr);
    uintptr_t const standIn = gGenCallbacks[802];
    uintptr_t const routine = reinterpret_cast<uintptr_t>(&InstalledRoutine);
    ASSERT_EQ(InstallOneSlot(802, "UDClassInstCopy", routine), mgNoErr);
    // The install succeeded, yet the callback table is unchanged: so far the routine is only kept
    // in the slot table.
    EXPECT_EQ(gGenCallbacks[802], standIn);
    // The step also enters the routines installed before it, so a layer may install its routines
    // on either side of this call.
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    EXPECT_EQ(gGenCallbacks[802], routine);
    // The sink is in place by now, so the removal reaches the callback table at once and needs no
    // second run of the step.
    ASSERT_EQ(InstallOneSlot(802, "UDClassInstCopy", 0), mgNoErr);
    EXPECT_EQ(gGenCallbacks[802], standIn);
}

// The step's own routines and those the layers below install, in the slot
// table and in the callback table.
TEST(GenCallbacksTest, TheLayersRoutinesAreInstalledIntoTheTable) {
    HookSlotsRestored const hooks;
    ASSERT_EQ(InstallExecGenCallbacks(), mgNoErr);
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    ASSERT_EQ(InstallGenericSessionGenCallbacks(), mgNoErr);
    using MeasureDataCopy = MgErr (*)(void const*, void*, int32_t, int32_t, int32_t);
    // Each row carries its own slot number and the checks go by that, so the order of the rows
    // does not matter.
    std::initializer_list<GenCallbackSlot> const rows = {
        ZB_EXPECTED_SLOT(442, Rest),
        ZB_EXPECTED_SLOT(443, WakeUpRest),
        ZB_EXPECTED_SLOT(445, VIEntrance),
        ZB_EXPECTED_SLOT(446, EnQRunQ),
        ZB_EXPECTED_SLOT(447, CondSchedClmp),
        ZB_EXPECTED_SLOT(448, VIExit),
        ZB_EXPECTED_SLOT(450, EnqPrRunQ),
        ZB_EXPECTED_SLOT(456, GetSetZBInfo),
        ZB_EXPECTED_SLOT(458, SubrVIEntrance),
        ZB_EXPECTED_SLOT(459, SubrVIExit),
        ZB_EXPECTED_SLOT(460, RealWait),
        ZB_EXPECTED_SLOT(461, VINormalInitCProcsHelper),
        ZB_EXPECTED_SLOT(467, NormalVIInitProc),
        ZB_EXPECTED_SLOT(468, NormalVIDisposeProc),
        ZB_EXPECTED_SLOT(469, NormalVILoadProc),
        ZB_EXPECTED_SLOT(470, VIEnt),
        ZB_EXPECTED_SLOT(471, RTSetCleanupProc),
        ZB_EXPECTED_SLOT(812, RTSetCleanupProcForVIRefs),
        ZB_EXPECTED_SLOT(782, StartNewExtraESystem),
        ZB_EXPECTED_SLOT(783, StopExtraESystem),
        ZB_GEN_SLOT_AS(546, CopyConvertMeasureData, MeasureDataCopy),
        ZB_GEN_SLOT_AS(754, CopyConvertDynamicData, MeasureDataCopy),
        ZB_EXPECTED_SLOT(548, ZbVariantCompare),
        ZB_EXPECTED_SLOT(549, ZbVariantCopy),
        ZB_EXPECTED_SLOT(550, ZbVariantIsEmpty),
        ZB_EXPECTED_SLOT(551, ZbVariantSetToEmpty),
        ZB_EXPECTED_SLOT(558, ZbVariantSetAttribute),
        ZB_EXPECTED_SLOT(559, ZbVariantGetAttribute),
        ZB_EXPECTED_SLOT(560, ZbVariantAttributeDestroy),
        ZB_EXPECTED_SLOT(561, ZbVariantGetAllAttributes),
        ZB_EXPECTED_SLOT(709, ZbVariantCreate),
        ZB_EXPECTED_SLOT(710, ZbVariantDestroy),
        ZB_EXPECTED_SLOT(722, SetEventNodeVariantData),
        ZB_EXPECTED_SLOT(813, MakeTDRFromDSTM),
        ZB_EXPECTED_SLOT(814, ClearTDR),
    };
    ExpectInstalledSlotRows(rows);
    // The slot table and the callback table are separate stores, and a routine can be in the first
    // without being in the second. The second therefore gets its own comparison.
    for (GenCallbackSlot const& row : rows)
        EXPECT_EQ(gGenCallbacks[row.slot], row.address) << row.name;
}

// Every report on standard error, and back to the caller.
void EchoReports(char const*, int, char const*, _DebugOutputLevel level, char const* text) {
    // EXPECT_DEATH matches what the child writes to standard error, so the level is printed as the
    // number its pattern contains. A null text becomes an empty one, because %s must not be given
    // a null pointer.
    std::fprintf(stderr, "report %d: %s\n", static_cast<int>(level), text ? text : "");
}

// Runs as the statement of a death test, that is in the child process, so the handler set here
// does not replace the one in the test program itself.
void CallEmptySlot(int32_t slot) {
    SetDebugStreamHandler(EchoReports);
    reinterpret_cast<void (*)()>(gGenCallbacks[slot])();
}

// Chooses the death-test style before the test body starts, since EXPECT_DEATH reads the flag when
// it launches its child.
class GenCallbacksDeathTest : public testing::Test {
protected:
    // A fresh process, but under user-mode emulation, which cannot run the
    // program again, a fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

// The process ends even though the handler returns from the DAbort.
TEST_F(GenCallbacksDeathTest, CallingASlotWithoutARoutineEndsInTheAbortReport) {
    // The lowest and the highest slot of kEmptySlots. Both must print the same two lines, first at
    // level 0 and then at level 4, where only the first ends in exclamation marks. EXPECT_DEATH
    // also fails if the statement simply returns, so printing the lines is not enough.
    for (int32_t slot : {0, 825})
        EXPECT_DEATH(CallEmptySlot(slot),
                     "report 0: Call to non existant Zembrol routine!!!\n"
                     "report 4: Call to non existant Zembrol routine\n")
            << slot;
}

}  // namespace ZB_FILE_LOCAL
