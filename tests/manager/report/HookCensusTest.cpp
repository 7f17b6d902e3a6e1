// The census of hooks: single slots list themselves while empty, tables
// list their null entries by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "manager/report/HookCensus.h"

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
