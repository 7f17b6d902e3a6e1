// Digital tables against each other and against Booleans, stored per sample
// or per transition.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "panel/load/DigitalTable.h"
#include "panel/load/PanelGenCallbacks.h"
#include "panel/load/PlugInDDOBinding.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<int32_t>;

// A table made in handles of the engine, freed with the object.
class Table {
public:
    // Rows of signals states; transitions as given (none: per sample).
    Table(int32_t rows, int32_t signals, Bytes const& states, Words const& transitions = {}) {
        // The data handle holds the row count at 0, the signal count at 4 and one byte per state
        // from 8, so two states take 10 bytes. The counts are not compared with the number of
        // states, which lets a test build a table that does not fit.
        m_value.data = Block(8 + states.size());
        Put(*m_value.data, 0, rows);
        Put(*m_value.data, 4, signals);
        if (!states.empty())
            std::memcpy(*m_value.data + 8, states.data(), states.size());
        // Without transitions the second handle stays null, which marks a table stored per sample.
        // Otherwise it holds a count and then the indices: {0, 3} takes 12 bytes.
        if (!transitions.empty()) {
            m_value.transitions = Block(4 + 4 * transitions.size());
            Put(*m_value.transitions, 0, static_cast<int32_t>(transitions.size()));
            for (size_t i = 0; i < transitions.size(); ++i)
                Put(*m_value.transitions, 4 + 4 * i, transitions[i]);
        }
    }
    ~Table() {
        DSDisposeHandle(m_value.data);
        DSDisposeHandle(m_value.transitions);
    }
    // A copy would hold the same handles, and both destructors would dispose of them.
    Table(Table const&) = delete;
    Table& operator=(Table const&) = delete;

    DigitalTable const* get() const { return &m_value; }
    // Overwrites a word of the data handle.
    void Poke(size_t at, int32_t v) { Put(*m_value.data, at, v); }

private:
    static UHandle Block(size_t size) {
        UHandle h = DSNewHClr(static_cast<uint32_t>(size));
        // A fatal assertion returns without a value and cannot be used in a function that returns
        // a handle, so this one only records the failure.
        EXPECT_NE(h, nullptr);
        return h;
    }
    static void Put(uint8_t* p, size_t at, int32_t v) { std::memcpy(p + at, &v, sizeof v); }

    DigitalTable m_value{nullptr, nullptr};
};

class DigitalTableTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }

    // Compares in both operand orders and expects the same answer, so each Boolean case also
    // covers the swapped type codes.
    static int32_t AgainstBoolean(Table const& t, bool value) {
        uint8_t const b = value ? 1 : 0;
        int32_t const forward = CmpDigitalTableData(kDigitalTableTypeCode, t.get(), kBooleanTypeCode, &b);
        EXPECT_EQ(CmpDigitalTableData(kBooleanTypeCode, &b, kDigitalTableTypeCode, t.get()), forward);
        return forward;
    }
};

TEST_F(DigitalTableTest, ATableEqualsTheBooleanItsStatesStandFor) {
    struct Case {
        char const* what;
        int32_t rows;
        Bytes states;
        int32_t versusTrue, versusFalse;  // 0 equal, 1 different
    } const cases[] = {
        {"states 1 and 4 are true", 2, {1, 4, 4, 1}, 0, 1},
        {"states 0 and 3 are false", 2, {0, 3, 3, 0}, 1, 0},
        {"state 2 is neither", 2, {1, 4, 2, 1}, 1, 1},
        {"true and false mixed", 1, {1, 0}, 1, 1},
        {"an empty table is neither", 0, {}, 1, 1},
    };
    // Each table has two signals, so two rows need four states. For {1, 4, 4, 1} all are true:
    // equal to true, different from false. A single 2, as in {1, 4, 2, 1}, makes the table differ
    // from both.
    for (Case const& c : cases) {
        Table const t(c.rows, 2, c.states);
        EXPECT_EQ(AgainstBoolean(t, true), c.versusTrue) << c.what;
        EXPECT_EQ(AgainstBoolean(t, false), c.versusFalse) << c.what;
    }
}

TEST_F(DigitalTableTest, TwoTables) {
    // The same samples 0..3 of one signal: per sample 1 1 0 0, and by
    // transitions at 0 and 2.
    Table const perSample(4, 1, {1, 1, 0, 0});
    Table const byTransitions(2, 1, {1, 0}, {0, 3});
    // Has the rows of byTransitions, with only the last index moved from 3 to 2.
    Table const otherEnd(2, 1, {1, 0}, {0, 2});
    struct Case {
        char const* what;
        Table const& a;
        Table const& b;
        int32_t result;
    };
    Table const empty1(0, 1, {});
    Table const empty2(0, 3, {});
    Table const twoSignals(2, 2, {1, 1, 0, 0});
    Table const oneSignalTwoRows(4, 1, {1, 1, 0, 0});
    // Has the same four bytes as twoSignals, but as one row of four signals instead of two rows of
    // two, so only the counts can tell them apart.
    Table const sameRowsOtherSignals(1, 4, {1, 1, 0, 0});
    Table const differentState(4, 1, {1, 1, 0, 1});
    Table const shorter(3, 1, {1, 1, 0});
    Table const lateStart(2, 1, {1, 0}, {1, 3});
    Table const sameTransitions(2, 1, {1, 0}, {0, 3});
    // The row at index 1 repeats state 1 of the row at 0. Skipping it leaves states 1 and 0 at 0
    // and 3, which is byTransitions.
    Table const moreTransitions(3, 1, {1, 1, 0}, {0, 1, 3});
    Case const cases[] = {
        {"two empty tables are equal whatever their signals", empty1, empty2, 0},
        {"equal bytes, different signal counts", twoSignals, sameRowsOtherSignals, 1},
        {"a table equals itself", oneSignalTwoRows, oneSignalTwoRows, 0},
        {"a different state", oneSignalTwoRows, differentState, 1},
        {"fewer rows", oneSignalTwoRows, shorter, 1},
        {"the same transitions", byTransitions, sameTransitions, 0},
        {"a transition repeating its row changes nothing", byTransitions, moreTransitions, 0},
        {"different first index", byTransitions, lateStart, 1},
        {"different last index", byTransitions, otherEnd, 1},
        {"transitions against a table without them", byTransitions, perSample, 1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(CmpDigitalTableToDigitalTable(c.a.get(), c.b.get()), c.result) << c.what;
        // The result must not depend on which table comes first, which matters most where one has
        // more rows or lacks transitions.
        EXPECT_EQ(CmpDigitalTableToDigitalTable(c.b.get(), c.a.get()), c.result) << c.what << " (swapped)";
        // The entry that chooses by type code must agree with the direct comparison.
        EXPECT_EQ(CmpDigitalTableData(kDigitalTableTypeCode, c.a.get(), kDigitalTableTypeCode, c.b.get()), c.result)
            << c.what;
    }
}

TEST_F(DigitalTableTest, CountsThatDoNotFitTheirHandlesDifferFromEverything) {
    Table bad(1, 2, {1, 1});
    Table const good(1, 2, {1, 1});
    // The tables are equal before anything is overwritten, so each difference below comes from the
    // count that was changed.
    EXPECT_EQ(CmpDigitalTableToDigitalTable(bad.get(), good.get()), 0);
    bad.Poke(0, 1000);  // rows beyond the bytes there
    // 1000 rows of 2 signals would need 2000 state bytes where the handle has 2. The counts have
    // to be checked before any state is read.
    EXPECT_EQ(CmpDigitalTableToDigitalTable(bad.get(), good.get()), 1);
    // A table that does not fit differs even from itself, so equal pointers must not be taken as a
    // shortcut ahead of the check.
    EXPECT_EQ(CmpDigitalTableToDigitalTable(bad.get(), bad.get()), 1);
    EXPECT_EQ(AgainstBoolean(bad, true), 1);
    bad.Poke(0, -1);
    EXPECT_EQ(CmpDigitalTableToDigitalTable(bad.get(), good.get()), 1);
    // The row count is made valid again, so that the signal count alone is wrong in the next
    // comparison.
    bad.Poke(0, 1);
    bad.Poke(4, INT32_MAX);
    EXPECT_EQ(CmpDigitalTableToDigitalTable(bad.get(), good.get()), 1);
    // More transitions than rows.
    Table const transitionsBeyondRows(1, 1, {1}, {0, 1, 2});
    // Three indices for one row of states: following them would read states that are not there.
    EXPECT_EQ(CmpDigitalTableToDigitalTable(transitionsBeyondRows.get(), transitionsBeyondRows.get()), 1);
    // A missing table counts as different too, and is not an error of its own.
    EXPECT_EQ(CmpDigitalTableToDigitalTable(nullptr, good.get()), 1);
}

TEST_F(DigitalTableTest, OtherTypeCombinationsAreReported) {
    Table const t(1, 1, {1});
    int32_t const number = 1;
    CapturedReports reports;
    EXPECT_EQ(CmpDigitalTableData(kDigitalTableTypeCode, t.get(), 0x03, &number), 1);
    // Two Booleans are refused although their values are equal, because at least one side must be
    // a digital table. Like the call above, it gives 1 and one report.
    EXPECT_EQ(CmpDigitalTableData(kBooleanTypeCode, &number, kBooleanTypeCode, &number), 1);
    EXPECT_EQ(reports.count(kDWarn), 2u);
    EXPECT_EQ(reports.last().text, "CmpDigitalTableData : type combination not supported!!!");
}

TEST_F(DigitalTableTest, CompiledCodeReachesTheComparisonAndTheBindingThroughTheirSlots) {
    // The slots must be filled before one of them is looked up and called below.
    ASSERT_EQ(InstallPanelGenCallbacks(), mgNoErr);
    ExpectInstalledSlotRows(
        {ZB_EXPECTED_SLOT(753, CmpDigitalTableData), ZB_EXPECTED_SLOT(788, PlugInDDOGenCodeCallBack)});
    Table const t(1, 1, {4});
    uint8_t const on = 1;
    // The slot gives back a routine without its real type, so the cast has to match the parameters
    // of CmpDigitalTableData exactly.
    auto const compare = reinterpret_cast<int32_t (*)(int32_t, void const*, int32_t, void const*)>(
        GenCallbackSlotRoutine(753));
    // State 4 stands for true, so the call through the slot gives 0, as the direct comparison
    // does.
    EXPECT_EQ(compare(kDigitalTableTypeCode, t.get(), kBooleanTypeCode, &on), 0);
}

}  // namespace ZB_FILE_LOCAL
