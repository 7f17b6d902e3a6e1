// Writes and reads of a transfer record by mode: the flag bytes before and
// after, the value copied or not, and the records queued.
#include <gtest/gtest.h>

#include <array>

#include "panel/fpdata/FPDataFixture.h"
#include "support/CapturedReports.h"

namespace fptest {
namespace {

using Flags = std::array<uint8_t, 3>;  // new for the diagram, pending for the panel, owed

// Packs the bytes in the order of Flags so that one comparison covers all three: {0, 1, 1} means
// pending for the panel with an update owed.
Flags FlagsOf(DCOTransferRecord const* r) {
    return {r->newForDiagram, r->pendingForPanel, r->updateOwed};
}

void SetFlags(DCOTransferRecord* r, Flags f) {
    r->newForDiagram = f[0];
    r->pendingForPanel = f[1];
    r->updateOwed = f[2];
}

// Mode 0 writes for the panel, 1 for the diagram, 2 for both, and 3 for the panel even when panel
// updates are off. The queued count is the number of records after a single write to an empty
// queue.
struct WriteCase {
    char const* name;
    int32_t mode;
    bool panelUpdates;  // the data space's panel-updates flag
    Flags before;
    int32_t start;  // the transfer value before
    bool copied;
    Flags after;
    size_t queued;
};

class WriteModeTest : public FPDataFixture, public testing::WithParamInterface<WriteCase> {};

TEST_P(WriteModeTest, FlagsValueAndQueuedRecords) {
    WriteCase const& c = GetParam();
    // Without a shown panel a write would only note an owed update, and the queue counts could not
    // tell the modes apart.
    ShowPanel();
    // Stops mode 0 only: the cases for modes 1, 2 and 3 run with the flag off and still copy.
    H()->panelActivity[0] = c.panelUpdates ? 1 : 0;
    SetFlags(Record(0), c.before);
    TransferInt(0) = c.start;
    int32_t value = 42;
    EXPECT_EQ(fp::WriteDCOTransferData(H(), 0, &value, c.mode, nullptr, nullptr), mgNoErr);
    // An uncopied write must leave the starting value. Where that value is already 42, the flags
    // and the queue show that the copy was skipped.
    EXPECT_EQ(TransferInt(0), c.copied ? 42 : c.start);
    EXPECT_EQ(FlagsOf(Record(0)), c.after);
    EXPECT_EQ(Queue()->records->size(), c.queued);
}

// A pending flag means a record is already on its way, so {0, 1, 0} queues nothing more. With {0,
// 1, 1} that record was never queued, so the write queues it and clears the owed byte.
INSTANTIATE_TEST_SUITE_P(
    Modes, WriteModeTest,
    testing::Values(
        WriteCase{"PanelOnly", 0, true, {0, 0, 0}, 0, true, {0, 1, 0}, 1},
        WriteCase{"PanelOnlyWhileAnUpdateIsPending", 0, true, {0, 1, 0}, 0, true, {0, 1, 0}, 0},
        WriteCase{"PanelOnlyWithAnUpdateOwed", 0, true, {0, 1, 1}, 0, true, {0, 1, 0}, 1},
        WriteCase{"PanelOnlyWithoutPanelUpdatesCopiesNothing", 0, false, {0, 0, 0}, 7, false, {0, 0, 0}, 0},
        WriteCase{"PanelOnlyOfAnEqualValueQueuesNothing", 0, true, {0, 0, 0}, 42, false, {0, 0, 0}, 0},
        WriteCase{"DiagramOnlySetsNewClearsOwedAndNeverQueues", 1, false, {0, 0, 1}, 0, true, {1, 0, 0}, 0},
        WriteCase{"Both", 2, false, {0, 0, 0}, 0, true, {1, 1, 0}, 1},
        WriteCase{"BothOfAnEqualValueStillMarksTheDiagram", 2, false, {0, 0, 0}, 42, false, {1, 0, 0}, 0},
        WriteCase{"ForcedWithoutPanelUpdates", 3, false, {0, 0, 0}, 0, true, {0, 1, 0}, 1},
        // A copied value sets both bytes by the mode, clearing the one the
        // mode does not set.
        WriteCase{"PanelOnlyAfterADiagramWriteClearsNew", 0, true, {1, 0, 0}, 0, true, {0, 1, 0}, 1},
        WriteCase{"ForcedAfterADiagramWriteClearsNew", 3, false, {1, 1, 1}, 0, true, {0, 1, 0}, 1},
        WriteCase{"DiagramOnlyWhileAnUpdateIsPendingClearsPending", 1, false, {0, 1, 0}, 0, true, {1, 0, 0}, 0},
        WriteCase{"BothOverBothSet", 2, false, {1, 1, 0}, 0, true, {1, 1, 0}, 0}),
    [](testing::TestParamInfo<WriteCase> const& info) { return std::string(info.param.name); });

// Mode 0 reads only what is new for the diagram, mode 1 only what is pending for the panel, and
// each clears its own flag. Mode 2 reads regardless and leaves the flags alone.
struct ReadCase {
    char const* name;
    int32_t mode;
    Flags before;
    bool read;
    Flags after;
};

class ReadModeTest : public FPDataFixture, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadModeTest, FlagsAndValue) {
    ReadCase const& c = GetParam();
    SetFlags(Record(0), c.before);
    TransferInt(0) = 9;
    // Starts at -1, which differs from the stored 9, so a skipped read shows as an unchanged
    // value.
    int32_t value = -1;
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 0, &value, c.mode, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(value, c.read ? 9 : -1);
    EXPECT_EQ(FlagsOf(Record(0)), c.after);
}

// In the DiagramNew case {1, 1, 0} becomes {0, 1, 0}: the diagram has taken the value while the
// panel still waits for it.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReadModeTest,
    testing::Values(ReadCase{"DiagramNothingNew", 0, {0, 1, 0}, false, {0, 1, 0}},
                    ReadCase{"DiagramNew", 0, {1, 1, 0}, true, {0, 1, 0}},
                    ReadCase{"PanelNothingPending", 1, {1, 0, 0}, false, {1, 0, 0}},
                    ReadCase{"PanelPending", 1, {1, 1, 0}, true, {1, 0, 0}},
                    ReadCase{"Always", 2, {0, 0, 0}, true, {0, 0, 0}}),
    [](testing::TestParamInfo<ReadCase> const& info) { return std::string(info.param.name); });

class TransferDataTest : public FPDataFixture {};

TEST_F(TransferDataTest, TwoPanelWritesLeaveOneRecordAndThePanelEndsWithTheSecondValue) {
    ShowPanel();
    int32_t first = 1, second = 2;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 3, &first, 0, nullptr, nullptr), mgNoErr);
    // The first write marked the object pending and queued its record. This one only replaces the
    // transfer value, 1 by 2, and the drain copies whatever is there when it runs.
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 3, &second, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 1u);
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_EQ(PanelInt(3), 2);
    EXPECT_EQ(Record(3)->pendingForPanel, 0);
    // The diagram sees nothing new after panel-only writes, once after a
    // write for both.
    int32_t read = 0;
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 3, &read, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 0);
    // The transfer value is 2 and this writes 1, so the values differ and the write is copied. The
    // first diagram read then clears the new flag, and the next one leaves its argument at 0.
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 3, &first, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 3, &read, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 1);
    read = 0;
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 3, &read, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 0);
}

TEST_F(TransferDataTest, APanelOnlyWriteAfterADiagramWriteIsNotReadByTheDiagram) {
    ShowPanel();
    H()->panelActivity[0] = 1;
    int32_t forDiagram = 5, forPanel = 6;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 2, &forDiagram, 1, nullptr, nullptr), mgNoErr);
    // Both writes share one transfer slot. The 6 replaces the 5 and clears the new flag, so the
    // diagram reads nothing rather than a value meant for the panel.
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 2, &forPanel, 0, nullptr, nullptr), mgNoErr);
    int32_t read = -1;
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 2, &read, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, -1);
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 2, &read, 1, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(read, 6);
}

TEST_F(TransferDataTest, ANeverCompareRecordQueuesAnEqualValue) {
    ShowPanel();
    TransferInt(0) = 42;
    // The stored and written values are both 42, so the byte comparison would normally drop the
    // write; this flag makes it go through.
    Record(0)->neverCompare = 1;
    int32_t value = 42;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 0, &value, 0, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 1u);
}

TEST_F(TransferDataTest, NotifyFlagsDecideWhetherAnOwedUpdateIsQueued) {
    int32_t value = 5;
    // No panel, no observer: nothing queued, but the value is pending.
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 0, &value, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 0u);
    // A shown panel that is not notified locally.
    ShowPanel();
    // Suppresses local notification for object 1, so its write queues nothing although a panel is
    // shown.
    fp::SetDCOTransferFlags(H(), 1, fp::kNotifyNoLocal, 0, 0);
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 1, &value, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 0u);
    // A remote panel observer always takes the full path.
    fp::SetDCOTransferFlags(H(), 1, fp::kNotifyRemote, 0, 0);
    // Differs from the 5 already stored in object 1, so the equal-value check does not stop the
    // write.
    value = 6;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 2, &value, 2, nullptr, nullptr), mgNoErr);
    // The earlier write left object 1 pending; clearing the flag lets the next write start without
    // it. The two records expected below are one for object 2 and one for object 1.
    Record(1)->pendingForPanel = 0;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 1, &value, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(Queue()->records->size(), 2u);
}

TEST_F(TransferDataTest, PanelNotifyFollowsThePanelAndTheRemoteObserver) {
    Record(0)->notifyFlags = fp::kNotifyNoLocal | fp::kNotifyRemote;
    // The flags are worked out anew from the present state. A panel without a remote observer
    // keeps kNotifyNoLocal and loses kNotifyRemote; with no panel both go; an observer without a
    // panel leaves kNotifyRemote alone.
    fp::SetDCOPanelNotify(DS(), this, 0, 0);
    EXPECT_EQ(Record(0)->notifyFlags, fp::kNotifyNoLocal);
    fp::SetDCOPanelNotify(DS(), nullptr, 0, 0);
    EXPECT_EQ(Record(0)->notifyFlags, 0);
    auto const saved = gFPDataHooks.viHasRemotePanelObserver.load();
    gFPDataHooks.viHasRemotePanelObserver.store([](VirtualInstrument*) { return true; });
    Record(0)->notifyFlags = fp::kNotifyNoLocal;
    fp::SetDCOPanelNotify(DS(), nullptr, 0, 0);
    gFPDataHooks.viHasRemotePanelObserver.store(saved);
    EXPECT_EQ(Record(0)->notifyFlags, fp::kNotifyRemote);
}

TEST_F(TransferDataTest, APanelSideWriteSignalsActivityOnceForAUserAction) {
    // Static because the hook below cannot capture, and reset by hand because it keeps its value
    // when the test is repeated in one process.
    static int32_t s_signals = 0;
    s_signals = 0;
    auto const saved = gFPDataHooks.fppSendActivity.load();
    gFPDataHooks.fppSendActivity.store([](VirtualInstrument*) {
        ++s_signals;
        return true;
    });
    fp::gUserAction.store(1);
    int32_t value = 3;
    // This write signals and sets gUserAction back to 0, so the second one finds no user action
    // and stays silent.
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 0, &value, 1, nullptr, nullptr), mgNoErr);
    value = 4;
    ASSERT_EQ(fp::WriteDCOTransferData(H(), 0, &value, 1, nullptr, nullptr), mgNoErr);
    gFPDataHooks.fppSendActivity.store(saved);
    EXPECT_EQ(s_signals, 1);
    EXPECT_EQ(fp::gUserAction.load(), 0);
}

TEST_F(TransferDataTest, FetchingAPendingValueTellsWhetherTheLocalPanelIsRefreshed) {
    TransferInt(4) = 8;
    // With nothing pending there is nothing to fetch, and the result is 0.
    EXPECT_EQ(fp::FetchPendingDCOValue(H(), 4), 0);
    Record(4)->pendingForPanel = 1;
    EXPECT_EQ(fp::FetchPendingDCOValue(H(), 4), 1);
    EXPECT_EQ(PanelInt(4), 8);
    EXPECT_EQ(Record(4)->pendingForPanel, 0);
    // The previous fetch cleared the flag, so it is set again. The 0 below then comes from
    // kNotifyNoLocal and not from a missing value.
    Record(4)->pendingForPanel = 1;
    Record(4)->notifyFlags = fp::kNotifyNoLocal;
    EXPECT_EQ(fp::FetchPendingDCOValue(H(), 4), 0);
}

TEST_F(TransferDataTest, APanelChangeReachesTheDiagram) {
    PanelInt(5) = 31;
    // Goes from the panel slot to the transfer slot, the reverse of a panel update. The panel
    // already holds the value, so no record is queued.
    fp::UpdateDCOFromDS(H(), 5, 0);
    EXPECT_EQ(TransferInt(5), 31);
    EXPECT_EQ(Record(5)->newForDiagram, 1);
    EXPECT_EQ(Queue()->records->size(), 0u);
}

TEST_F(TransferDataTest, TheUpdateKeepsThePreviousPanelValueInSlotFour) {
    PanelInt(0) = 10;
    TransferInt(0) = 20;
    // The panel's 10 is saved 4 bytes past the start of the transfer value before the 20 replaces
    // it.
    fp::UpdateFPDCOFromTransfer(H(), 0, nullptr);
    EXPECT_EQ(PanelInt(0), 20);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(At(TransferOffset(0) + 4)), 10);
}

TEST_F(TransferDataTest, PanelUpdatesOutsideTheTableAreReported) {
    CapturedReports reports;
    fp::UpdateFPDCOFromTransfer(H(), -1, nullptr);
    EXPECT_TRUE(reports.contains("FPDCO index out of table range"));
    // Indices -1 and 8 lie just outside the range 0 to 7, and each call adds one report.
    fp::UpdateFPDCOFromTransfer(H(), kObjects, nullptr);
    EXPECT_EQ(reports.count(), 2u);
    // An empty table is reported with a text of its own, even for index 0. The count is put back
    // at the end.
    H()->dcoCount = 0;
    fp::UpdateFPDCOFromTransfer(H(), 0, nullptr);
    EXPECT_TRUE(reports.contains("No FPDCOTable Entry"));
    H()->dcoCount = kObjects;
}

TEST_F(TransferDataTest, AnIndexOutsideTheTableWritesAndReadsNothing) {
    int32_t value = 1;
    // These routines return success for an index outside the table, so callers cannot detect it
    // from the result. Mode 2 would otherwise read regardless of the flags, so the unchanged 1
    // shows that the index stopped it.
    EXPECT_EQ(fp::WriteDCOTransferData(H(), kObjects, &value, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(fp::ReadDCOTransferData(H(), 0xFFFFFFFFu, &value, 2, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace fptest
