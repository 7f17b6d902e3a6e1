// The slots of the callback table whose routines higher layers install.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

int32_t StandInRoutine() {
    return 0;
}

bool IsFixedSlot(int32_t slot) {
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i)
        if (gGenCallbackSlots[i].slot == slot)
            return true;
    return false;
}

TEST(InstalledSlotsTest, RowsAreAscendingNamedAndApartFromTheFixedRows) {
    ASSERT_GT(GenCallbackInstalledSlotCount(), 0u);
    for (size_t i = 0; i < GenCallbackInstalledSlotCount(); ++i) {
        GenCallbackSlot const row = GenCallbackInstalledSlot(i);
        SCOPED_TRACE(row.name);
        EXPECT_GT(std::strlen(row.name), 0u);
        EXPECT_FALSE(IsFixedSlot(row.slot));
        EXPECT_EQ(row.address, 0u);  // nothing above this layer runs in this binary
        if (i > 0) {
            EXPECT_LT(GenCallbackInstalledSlot(i - 1).slot, row.slot);
        }
    }
}

TEST(InstalledSlotsTest, AnInstalledRoutineIsTheSlotsUntilRemoved) {
    uintptr_t const routine = reinterpret_cast<uintptr_t>(&StandInRoutine);
    EXPECT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", routine), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(771), routine);
    EXPECT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", 0), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(771), 0u);
}

bool Listed(HookNames const& names, char const* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(InstalledSlotsTest, TheCensusListsEachSlotWithoutItsRoutine) {
    EXPECT_EQ(EmptyGenCallbackSlots().size(), GenCallbackInstalledSlotCount());
    EXPECT_TRUE(Listed(EmptyGenCallbackSlots(), "GenCallbacks.DotNetReleaseInstance"));
    ASSERT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", reinterpret_cast<uintptr_t>(&StandInRoutine)),
              mgNoErr);
    HookNames const empty = EmptyGenCallbackSlots();
    EXPECT_FALSE(Listed(empty, "GenCallbacks.DotNetReleaseInstance"));
    EXPECT_EQ(empty.size(), GenCallbackInstalledSlotCount() - 1);
    ASSERT_EQ(InstallOneSlot(771, "DotNetReleaseInstance", 0), mgNoErr);
    EXPECT_TRUE(Listed(EmptyGenCallbackSlots(), "GenCallbacks.DotNetReleaseInstance"));
}

TEST(InstalledSlotsTest, InstallingRefusesAWrongNameOrASlotNotKept) {
    uintptr_t const routine = reinterpret_cast<uintptr_t>(&StandInRoutine);
    EXPECT_EQ(InstallOneSlot(771, "DotNetDownCast", routine), mgArgErr);
    EXPECT_EQ(InstallOneSlot(771, nullptr, routine), mgArgErr);
    EXPECT_EQ(InstallOneSlot(776, "NonExistantRoutine", routine), mgArgErr);
    EXPECT_EQ(InstallOneSlot(509, "DSDisposeHandle", routine), mgArgErr);  // a fixed row
    EXPECT_EQ(GenCallbackSlotRoutine(771), 0u);
    EXPECT_EQ(GenCallbackSlotRoutine(509), reinterpret_cast<uintptr_t>(&DSDisposeHandle));
    EXPECT_EQ(GenCallbackSlotRoutine(776), 0u);
    EXPECT_EQ(GenCallbackInstalledSlot(GenCallbackInstalledSlotCount()).address, 0u);
}

}  // namespace ZB_FILE_LOCAL
