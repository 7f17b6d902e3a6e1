// The code-procedure tables: the slots the normal helper always sets, fills
// when empty and leaves, the proxy-caller table, and the empty procedures.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/code/EmptyCodeProcs.h"
#include "exec/code/ProxyCallerProcs.h"
#include "exec/code/Skidoodle.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/code/VIRunStages.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;
using Slots = std::array<uintptr_t, kVICodePtrsSlots>;

// Copies the table into an array, so that slots of different function types can be compared by
// index. The table must be no larger than kVICodePtrsSlots pointers, or the copy would overrun the
// array.
Slots SlotsOf(VICodePtrs const& table) {
    Slots slots;
    std::memcpy(slots.data(), &table, sizeof table);
    return slots;
}

// Procedures with different signatures can't share an array, but their addresses as integers can.
template <class Fn>
uintptr_t Addr(Fn fn) {
    return reinterpret_cast<uintptr_t>(fn);
}

// How the helper treats a slot, and the procedure it puts there.
enum class Rule { kAlways, kWhenEmpty, kLeaves };
// For kLeaves the address is not used and stays 0.
struct SlotRule {
    Rule rule;
    uintptr_t normal;
};

// The entries must stand in the order of the slots in VICodePtrs, since the test matches them by
// index alone. A procedure added to or moved in the table has to be added or moved here too. Slots
// 10, 16 and 17 are the ones the helper leaves.
std::array<SlotRule, kVICodePtrsSlots> const& HelperRules() {
    static std::array<SlotRule, kVICodePtrsSlots> const rules = {{
        {Rule::kAlways, Addr(VINormalCRoutine)},
        {Rule::kAlways, Addr(NormalVIRetryProc)},
        {Rule::kAlways, Addr(NormalVIResumeProc)},
        {Rule::kWhenEmpty, Addr(NormalVIResetProc)},
        {Rule::kWhenEmpty, Addr(NormalVIDisposeProc)},
        {Rule::kWhenEmpty, Addr(NormalVIInitProc)},
        {Rule::kWhenEmpty, Addr(NormalVILoadProc)},
        {Rule::kWhenEmpty, Addr(EmptyVISaveProc)},
        {Rule::kAlways, Addr(NormalVIErrorStopProc)},
        {Rule::kWhenEmpty, Addr(EmptyVIConstantProc)},
        {Rule::kLeaves, 0},
        {Rule::kAlways, Addr(NormalVIDCODfltProc)},
        {Rule::kAlways, Addr(NormalVISetAllDfltsProc)},
        {Rule::kAlways, Addr(NormalVIDCOCopyProc)},
        {Rule::kAlways, Addr(NormalVIDCOCopyToOpProc)},
        {Rule::kAlways, Addr(NormalVIDCOCopyFrOpProc)},
        {Rule::kLeaves, 0},
        {Rule::kLeaves, 0},
        {Rule::kWhenEmpty, Addr(EmptyVIReserveUnreserveProc)},
        {Rule::kAlways, Addr(NormalVIGoProc)},
    }};
    return rules;
}

TEST(VICodeTablesTest, TheNormalHelperSetsFillsAndLeavesItsSlots) {
    for (bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "every slot set by compiled code" : "an empty table");
        VICodePtrs table{};
        Slots before{};
        // Each slot gets its own value, 0x1003 for slot 3 for instance, so a slot that was
        // overwritten or mixed up with another shows. The values are never called.
        if (preset) {
            for (size_t i = 0; i < kVICodePtrsSlots; ++i)
                before[i] = 0x1000 + i;
            std::memcpy(&table, before.data(), sizeof table);
        }
        DSHeader header{};
        header.codePtrs = &table;
        VINormalInitCProcsHelper(&header);
        Slots const after = SlotsOf(table);
        for (size_t i = 0; i < kVICodePtrsSlots; ++i) {
            SlotRule const& r = HelperRules()[i];
            // Slot 3 shows the middle rule: it keeps 0x1003 when preset and gets NormalVIResetProc
            // when empty. Slot 1 gets NormalVIRetryProc both times, and slot 10 stays 0x100A or 0.
            uintptr_t const expected = r.rule == Rule::kAlways   ? r.normal
                                       : r.rule == Rule::kLeaves ? before[i]
                                       : preset                  ? before[i]
                                                                 : r.normal;
            EXPECT_EQ(after[i], expected) << "slot " << i;
        }
    }
    // A header without a table, and no header at all, must both be accepted. There is nothing to
    // compare; the test passes by not crashing.
    DSHeader none{};
    VINormalInitCProcsHelper(&none);
    VINormalInitCProcsHelper(nullptr);
}

TEST(VICodeTablesTest, ProxyCallersShareTheirTable) {
    // Listed in slot order. Proxy callers have their own Reset, Init and ErrorStop and share the C
    // routine and Go with normal VIs. The three slots the normal helper leaves are filled here,
    // with the compare procedure, Skidoodle and the procedure that installs this table.
    Slots const expected = {Addr(VINormalCRoutine),      Addr(EmptyVIRetryProc),        Addr(EmptyVIResumeProc),
                            Addr(PxCallerResetProc),     Addr(EmptyVIDisposeProc),      Addr(PxCallerInitProc),
                            Addr(EmptyVILoadProc),       Addr(EmptyVISaveProc),         Addr(PxCallerErrorStopProc),
                            Addr(EmptyVIConstantProc),   Addr(EmptyVICompareProc),      Addr(EmptyVIDCODfltProc),
                            Addr(EmptyVISetAllDfltsProc), Addr(EmptyVIDCOCopyProc),     Addr(EmptyVIDCOCopyToOpProc),
                            Addr(EmptyVIDCOCopyFrOpProc), Addr(Skidoodle),              Addr(VIProxyInitCodePtrProc),
                            Addr(EmptyVIReserveUnreserveProc), Addr(NormalVIGoProc)};
    EXPECT_EQ(SlotsOf(gVIProxyCallerCodePtrs), expected);
    DSHeader header{};
    VIProxyInitCodePtrProc(&header);
    // The header gets the address of the one global table, not a copy, so a change to that table
    // would reach each proxy caller using it.
    EXPECT_EQ(header.codePtrs, &gVIProxyCallerCodePtrs);
}

TEST(VICodeTablesTest, TheEmptyProceduresDoNothingButRestartTheVIElement) {
    DSHeader header{};
    EXPECT_EQ(EmptyVILoadProc(&header), mgNoErr);
    EXPECT_EQ(EmptyVISaveProc(&header), mgNoErr);
    EXPECT_EQ(EmptyVIConstantProc(&header), mgNoErr);
    EXPECT_EQ(EmptyVIDCODfltProc(&header, 0, 1), mgNoErr);
    EXPECT_EQ(EmptyVISetAllDfltsProc(&header, 1), mgNoErr);
    EXPECT_EQ(EmptyVIDCOCopyProc(&header, nullptr, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(EmptyVIDCOCopyToOpProc(&header, 0, nullptr), mgNoErr);
    EXPECT_EQ(EmptyVIDCOCopyFrOpProc(&header, 0, nullptr), mgNoErr);
    // Compare is the odd one out: its answer is 1, where the others that return a status answer
    // mgNoErr.
    EXPECT_EQ(EmptyVICompareProc(&header), 1);
    EmptyVIReserveUnreserveProc(&header);

    // Dispose still has to clear the mark, or the data space would go on counting as initialized.
    header.initialized = 1;
    EmptyVIDisposeProc(&header);
    EXPECT_EQ(header.initialized, 0);

    VICodePtrs table{};
    table.codeEntry = Skidoodle;
    header.codePtrs = &table;
    // Set to 9 so that the return to stage 0 can be seen; it is set again below because Retry
    // clears it.
    header.viEntry.element.runStage = 9;
    EXPECT_EQ(EmptyVIRetryProc(&header), &header.viEntry.element);
    EXPECT_EQ(header.viEntry.element.resume, Addr(Skidoodle));
    EXPECT_EQ(header.viEntry.element.runStage, 0);
    // Another entry shows that the address is taken from the table at each call. Unlike the normal
    // procedures, these use no code base or offset, and Retry and Resume both restart at the
    // entry. The address is stored, not called.
    table.codeEntry = reinterpret_cast<CompiledCodeProc>(0x4321);
    header.viEntry.element.runStage = 9;
    EXPECT_EQ(EmptyVIResumeProc(&header), &header.viEntry.element);
    EXPECT_EQ(header.viEntry.element.resume, 0x4321u);
    EXPECT_EQ(header.viEntry.element.runStage, 0);
}

}  // namespace ZB_FILE_LOCAL
