// The census of hooks: single slots list themselves while empty, tables
// list their null entries by name; the slots' procedures taken and put back,
// and the test program's watch over the tests that leave them changed.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "manager/report/HookCensus.h"
#include "support/HookSlotWatch.h"

namespace ZB_FILE_LOCAL {

using Proc = int (*)();

HookSlot<Proc> gSlot{"test.HookCensusSlot"};

bool Lists(HookNames const& names, char const* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(HookCensusTest, ASlotIsListedUntilAProcedureIsInstalled) {
    EXPECT_TRUE(Lists(EmptyHookSlots(), "test.HookCensusSlot"));
    gSlot.store([] { return 7; });
    EXPECT_FALSE(Lists(EmptyHookSlots(), "test.HookCensusSlot"));
    EXPECT_EQ(gSlot.load()(), 7);
    gSlot.store(nullptr);
    EXPECT_TRUE(Lists(EmptyHookSlots(), "test.HookCensusSlot"));
    HookNames const all = EmptyHookSlots();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST(HookCensusTest, SavedProceduresComeBackAndTheChangedSlotsAreNamed) {
    HookSlotValues const saved;
    EXPECT_TRUE(saved.Changed().empty());
    gSlot.store([] { return 8; });
    EXPECT_EQ(saved.Changed(), HookNames{"test.HookCensusSlot"});
    saved.Restore();
    EXPECT_EQ(gSlot.load(), nullptr);
    EXPECT_TRUE(saved.Changed().empty());
}

// The watch as the program runs it around a test that installs a procedure.
HookSlotWatch gWatch;
void RunLeavingTheSlotInstalled() {
    gWatch.OnTestStart(*testing::UnitTest::GetInstance()->current_test_info());
    gSlot.store([] { return 9; });
    gWatch.OnTestEnd(*testing::UnitTest::GetInstance()->current_test_info());
}

TEST(HookCensusTest, TheWatchFailsATestThatLeavesASlotChangedAndPutsItBack) {
    EXPECT_NONFATAL_FAILURE(RunLeavingTheSlotInstalled(), "The test left these hooks changed");
    EXPECT_NONFATAL_FAILURE(RunLeavingTheSlotInstalled(), "\n  test.HookCensusSlot");
    EXPECT_EQ(gSlot.load(), nullptr);
}

TEST(HookCensusTest, ATableListsItsNullEntriesInOrder) {
    struct Table {
        Proc first = nullptr;
        Proc second = nullptr;
        Proc third = nullptr;
    } table;
    table.second = [] { return 0; };
    HookCensus census("Table");
    ZB_HOOK_ENTRY(census, table, first);
    ZB_HOOK_ENTRY(census, table, second);
    ZB_HOOK_ENTRY(census, table, third);
    EXPECT_EQ(census.Take(), (HookNames{"Table.first", "Table.third"}));
}

}  // namespace ZB_FILE_LOCAL
