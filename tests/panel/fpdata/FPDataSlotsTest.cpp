// The callback slots of the front-panel data as compiled code calls them:
// installed under their names, reaching the routines, and keeping an
// exception from unwinding into the caller.
#include <gtest/gtest.h>

#include <stdexcept>

#include "manager/app/GenCallbackSlots.h"
#include "panel/fpdata/FPDataFixture.h"
#include "panel/fpdata/FPDataServices.h"
#include "support/CapturedReports.h"
#include "support/SlotExpectations.h"

namespace fptest {
namespace {

// Checks the routines through the numbered callback slots instead of by direct calls. SetUp
// installs the callbacks on top of the base fixture, each test fetches a slot's address and casts
// it to the expected signature, and TearDown clears the slots again. The table of numbers and
// names drives both the installation check and the clearing, so a new slot has to be added there.
struct SlotName {
    int32_t slot;
    char const* name;
};

constexpr SlotName kSlots[] = {
    {449, "WriteDCOTransferData"}, {457, "QueueUpdate"}, {462, "WriteFlatTransferData"},
    {463, "WriteFlatHandleTransferData"}, {464, "ReadFlatTransferData"}, {465, "ReadFlatHandleTransferData"},
    {474, "Write2DStripChartHistoryData"}, {475, "WriteNonFlatVectChartHistoryData"},
    {476, "WriteVectStripChartHistoryDataUID"}, {477, "ReadDCOTransferData"},
    {478, "LatchedBoolTxDataHasBeenRead"}, {479, "InitDisposeProtectedStripChartRec"}, {480, "ReadZBGlobal"},
    {481, "WriteZBGlobal"}, {713, "SignalFPActivity"},
};

class FPDataSlotsTest : public FPDataFixture {
protected:
    void SetUp() override {
        FPDataFixture::SetUp();
        ASSERT_EQ(InstallFPDataGenCallbacks(), mgNoErr);
    }
    void TearDown() override {
        // Routine 0 empties the slot, so later tests do not find these routines installed.
        for (SlotName const& s : kSlots)
            InstallOneSlot(s.slot, s.name, 0);
        FPDataFixture::TearDown();
    }
};

TEST_F(FPDataSlotsTest, EverySlotIsInstalledUnderItsName) {
    for (SlotName const& s : kSlots) {
        EXPECT_NE(GenCallbackSlotRoutine(s.slot), 0u) << s.slot;
        EXPECT_STREQ(GenCallbackSlotName(s.slot), s.name);
    }
}

TEST_F(FPDataSlotsTest, AnIndicatorWrittenThroughItsSlotReachesThePanel) {
    using Write = MgErr (*)(DSHeader*, uint32_t, void*, int32_t, QElement*, void*);
    ShowPanel();
    int32_t value = 65;
    // The slot yields a bare address, so nothing checks this cast: the alias must match the
    // routine's parameters exactly.
    auto const write = reinterpret_cast<Write>(GenCallbackSlotRoutine(449));
    ASSERT_EQ(write(H(), 2, &value, fp::kWritePanel, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(RunPosted(), 1);
    EXPECT_EQ(PanelInt(2), 65);
}

TEST_F(FPDataSlotsTest, AnExceptionStopsAtTheSlotAndIsReported) {
    using Queue = MgErr (*)(DSHeader*, uint32_t, uint32_t, int32_t);
    // Replaces the recording stub for this test; the base TearDown puts the real routine back.
    gExecPostZBMessage.store([](int32_t, int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, int32_t, int32_t,
                                int32_t) -> MgErr { throw std::runtime_error("post failed"); });
    CapturedReports reports;
    auto const queue = reinterpret_cast<Queue>(GenCallbackSlotRoutine(457));
    // The caller receives 42 as an error code in place of the exception, whose text goes to the
    // report.
    EXPECT_EQ(queue(H(), 0, 0, fp::kUQDCOUpdate), 42);
    EXPECT_TRUE(reports.contains("post failed"));
}

}  // namespace
}  // namespace fptest
