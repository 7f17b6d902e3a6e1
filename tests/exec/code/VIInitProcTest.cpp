// The Init procedure of normal data spaces: the record resolved into the
// header once, the refusal of a record whose tables do not lie in the block,
// and the parameter table of a connector pane.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "exec/support/CodeProcTestSupport.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/code/VICodeProcs.h"
#include "typedesc/numeric/TDFloatingHandles.h"

namespace ZB_FILE_LOCAL {

using namespace codeproc_test;

class VIInitProcTest : public testing::Test {
protected:
    DataServicesScope m_services;
    HookScope m_hooks;
    CapturedReports m_reports;
};

// Two DCOs on lists 1, 3, 4 and 5, table A of 3 entries, 2 clone elements.
VISpec TwoDCOs() {
    VISpec spec;
    spec.dcos = {DCOSpec{}, DCOSpec{}};
    spec.lists = {{{0}, {}, {1}, {0x80000001u}, {0}, {}}};
    spec.tableA = 3;
    spec.clones = 2;
    return spec;
}

std::vector<uint8_t> Snapshot(TestVI const& vi) {
    auto const* const data = vi.At<uint8_t>(0);
    return std::vector<uint8_t>(data, data + vi.DS()->Size());
}

TEST_F(VIInitProcTest, InitResolvesTheRecordOnceAndTheSecondTimeChangesNothing) {
    TestVI vi(TwoDCOs());
    vi.Value<int32_t>(0) = 7;
    DSHeader* const h = vi.H();
    ASSERT_EQ(NormalVIInitProc(h), mgNoErr);

    EXPECT_EQ(h->initialized, 1);
    EXPECT_EQ(h->callSiteFlagged, 1);
    EXPECT_EQ(h->tableACount, 3);
    EXPECT_EQ(h->tableA, vi.At<uint32_t>(vi.Info().tableAOffset));
    EXPECT_EQ(h->dcoCount, 2);
    EXPECT_EQ(h->dcoTableOffset, vi.Info().dcoOffset);
    EXPECT_EQ(vi.Dco(0)->dataOffset, static_cast<int32_t>(vi.Datum(0) - vi.At<uint8_t>(0)));
    EXPECT_EQ(*reinterpret_cast<int32_t*>(vi.Datum(0) + 12), 7) << "the default in the object's datum";
    int32_t const block = vi.Offset(vi.ListsEntry());
    EXPECT_EQ(vi.Info().list1Offset, block);
    EXPECT_EQ(vi.Info().list2Offset, 0);
    EXPECT_EQ(vi.Info().list3Offset, block + 4);
    EXPECT_EQ(vi.Info().list4Offset, block + 8);
    EXPECT_EQ(vi.Info().list5Offset, block + 12);
    EXPECT_EQ(vi.Info().list6Offset, 0);
    EXPECT_EQ(h->list1Used, 1);
    EXPECT_EQ(h->list3Used, 1);
    EXPECT_EQ(h->viEntry.element.ds, h);
    EXPECT_EQ(h->viEntry.element.index, 2);
    EXPECT_EQ(h->viEntry.element.shortCount, 1);
    EXPECT_EQ(h->topElement.ds, h);
    EXPECT_EQ(h->topElement.index, 1);
    ASSERT_EQ(h->cloneCount, 2);
    ASSERT_EQ(h->clones, vi.At<QElement>(vi.Offset(vi.CloneEntry())));
    EXPECT_EQ(h->clones[1].ds, h);
    EXPECT_EQ(h->clones[1].index, 4);
    EXPECT_EQ(h->clones[1].shortCount, 1);
    EXPECT_EQ(h->paramTable, nullptr);

    // What a second Init would redo stays as the run left it.
    static_cast<uint32_t*>(h->tableA)[0] = 5;
    h->viEntry.element.shortCount = 9;
    vi.Dco(1)->dataOffset = 0;
    std::vector<uint8_t> const before = Snapshot(vi);
    EXPECT_EQ(NormalVIInitProc(h), mgNoErr);
    EXPECT_EQ(Snapshot(vi), before);
}

// Every table, list, record and element of the record must lie in the
// block; one that does not fails Init before anything is written.
TEST_F(VIInitProcTest, ARecordReachingOutsideTheBlockFailsWithNothingWritten) {
    struct Case {
        char const* what;
        std::function<void(TestVI&)> spoil;
    };
    Case const cases[] = {
        {"table A past the block", [](TestVI& v) { v.Info().tableACount = 1 << 20; }},
        {"table A of a bad index", [](TestVI& v) { v.Info().tableAIndex = 9999; }},
        {"a negative count", [](TestVI& v) { v.Info().tableBCount = -1; }},
        {"the byte table past the block", [](TestVI& v) {
             v.Info().byteTableCount = 1 << 24;
             v.Info().byteTableIndex = static_cast<int32_t>(v.ListsEntry());
         }},
        {"table D past the block", [](TestVI& v) {
             v.Info().tableDCount = 1 << 20;
             v.Info().tableDOffset = 1;
             v.Info().tableDIndex = static_cast<int32_t>(v.ListsEntry());
         }},
        {"more DCO records than the block holds", [](TestVI& v) { v.Info().dcoCount = 1 << 20; }},
        {"a DCO value past the block", [](TestVI& v) { v.Dco(1)->valueOffset = v.DS()->Size(); }},
        {"a DCO value inside the header", [](TestVI& v) { v.Dco(0)->valueOffset = 8; }},
        {"a DCO slot past the block", [](TestVI& v) { v.Dco(1)->pointerSlot = v.DS()->Size() - 2; }},
        {"a DCO datum of a bad index", [](TestVI& v) { v.Dco(0)->dataIndex = -3; }},
        {"a copy routine past the table", [](TestVI& v) { v.Dco(0)->copyRoutine = 17; }},
        {"lists past the block", [](TestVI& v) { v.Info().list6Count = 1 << 24; }},
        {"clone elements past the block", [](TestVI& v) { v.Info().cloneCount = 1 << 20; }},
        {"a call-offset entry of a bad index", [](TestVI& v) { v.Info().callOffsetIndex = 500; }},
        {"table E of a bad index", [](TestVI& v) {
             v.Info().tableEOffset = 1;
             v.Info().tableEIndex = 500;
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestVI vi(TwoDCOs());
        c.spoil(vi);
        std::vector<uint8_t> const before = Snapshot(vi);
        EXPECT_EQ(NormalVIInitProc(vi.H()), bogusError);
        EXPECT_EQ(Snapshot(vi), before);
    }
}

TEST_F(VIInitProcTest, AParameterTableLargerThanItsEntryFailsInit) {
    // A VI of no runnable kind keeps a table whose pane has another
    // terminal count; 40 terminals do not fit the entry made for one.
    Hooks().conPane = ConPane({TDRInt32()}, {0});
    VISpec spec = TwoDCOs();
    spec.viType = 0;
    spec.paramTerminals = 1;
    TestVI vi(spec);
    std::vector<TDR> types(40, TDRInt32());
    Hooks().conPane = ConPane(types, std::vector<uint16_t>(40, 0));
    std::vector<uint8_t> const before = Snapshot(vi);
    EXPECT_EQ(NormalVIInitProc(vi.H()), bogusError);
    EXPECT_EQ(Snapshot(vi), before);
}

// Terminal 0 has its DCO; terminal 1's DCO is the in-place partner of
// terminal 0, so the table passes terminal 0's value for it; terminal 2 has
// no DCO.
TEST_F(VIInitProcTest, TheParameterTableHasAValueAndSizeForEachTerminal) {
    Hooks().conPane = ConPane({TDRInt32(), TDRInt32(), TDRFloat64()}, {0, 0x400, 0});
    VISpec spec;
    spec.dcos = {DCOSpec{TDRInt32(), 0}, DCOSpec{TDRInt32(), 1, 0x400}};
    spec.paramTerminals = 3;
    TestVI vi(spec);
    DSHeader* const h = vi.H();
    ASSERT_EQ(NormalVIInitProc(h), mgNoErr);

    auto* const table = vi.At<ParamTable>(vi.Offset(vi.ParamEntry()));
    ASSERT_EQ(h->paramTable, table);
    EXPECT_EQ(vi.Info().paramOffset, vi.Offset(vi.ParamEntry()));
    EXPECT_EQ(table->tag, 0x50544142u);
    EXPECT_EQ(table->vi, vi.VI());
    EXPECT_EQ(table->cell.mismatch, 0u);
    void* const value0 = &vi.Value<int32_t>(0);
    EXPECT_EQ(TableTerminal(table, 0)->value, value0);
    EXPECT_EQ(TableTerminal(table, 0)->flags, 4u);
    EXPECT_EQ(TableTerminal(table, 1)->value, value0);
    EXPECT_EQ(TableTerminal(table, 1)->flags, 4u);
    EXPECT_EQ(TableTerminal(table, 2)->value, nullptr);
    EXPECT_EQ(TableTerminal(table, 2)->flags, 8u);
    EXPECT_TRUE(m_reports.contains("WHY no dco with conNum #2??"));
    EXPECT_EQ(m_reports.last().level, kDPrintf);
}

int gDropped = 0;

// After-probes are enabled for a VI that wants them and has table D; a VI
// whose after-probes cannot be enabled stops wanting them.
TEST_F(VIInitProcTest, AfterProbesAreEnabledWhenWantedAndTableDExists) {
    gVICodeVIHooks.afterProbesWanted.store([](VirtualInstrument const*) { return true; });
    gVICodeVIHooks.dropAfterProbes.store([](VirtualInstrument*) { ++gDropped; });
    struct Case {
        bool tableD;
        MgErr (*enable)(VirtualInstrument*);
        int dropped;
    };
    Case const cases[] = {
        {true, nullptr, 1},
        {true, [](VirtualInstrument*) { return MgErr{mgNoErr}; }, 0},
        {false, nullptr, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dropped);
        gDropped = 0;
        gExecProbeHooks.enableAfterProbes.store(c.enable);
        TestVI vi(TwoDCOs());
        if (c.tableD) {
            vi.Info().tableDCount = 2;
            vi.Info().tableDOffset = 1;
            vi.Info().tableDIndex = static_cast<int32_t>(vi.ListsEntry());
        }
        ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
        EXPECT_EQ(vi.H()->tableD != nullptr, c.tableD);
        EXPECT_EQ(gDropped, c.dropped);
    }
    gExecProbeHooks.enableAfterProbes.store(nullptr);
    gVICodeVIHooks.afterProbesWanted.store(nullptr);
    gVICodeVIHooks.dropAfterProbes.store(nullptr);
}

TEST_F(VIInitProcTest, AConnectorPaneOfAnotherTerminalCount) {
    struct Case {
        int16_t viType;
        bool table;
    };
    for (Case const c : {Case{2, false}, Case{8, false}, Case{0, true}}) {
        SCOPED_TRACE(c.viType);
        Hooks().conPane = ConPane({TDRInt32(), TDRInt32()}, {0, 0});
        VISpec spec;
        spec.viType = c.viType;
        spec.paramTerminals = 3;
        TestVI vi(spec);
        ASSERT_EQ(NormalVIInitProc(vi.H()), mgNoErr);
        auto const* const table = static_cast<ParamTable*>(vi.H()->paramTable);
        ASSERT_EQ(table != nullptr, c.table);
        if (table) {
            EXPECT_EQ(table->cell.mismatch, 1u);
        }
    }
}

}  // namespace ZB_FILE_LOCAL
