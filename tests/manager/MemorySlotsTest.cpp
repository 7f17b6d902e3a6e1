// The generated-code callback slots served so far.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "manager/GenCallbackSlots.h"
#include "manager/memory.h"

namespace {

TEST(GenCallbackSlots, RowsAreAscendingUniqueAndBound) {
    // An empty table would pass the loop below without a single check.
    ASSERT_GT(gGenCallbackSlotCount, 0u);
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
        SCOPED_TRACE(gGenCallbackSlots[i].name);
        EXPECT_NE(gGenCallbackSlots[i].address, 0u);
        EXPECT_GT(std::strlen(gGenCallbackSlots[i].name), 0u);
        if (i > 0) {
            // Strictly less covers both order and uniqueness: two neighbouring rows with the same
            // slot fail too. Row 0 has no predecessor and is skipped.
            EXPECT_LT(gGenCallbackSlots[i - 1].slot, gGenCallbackSlots[i].slot);
        }
    }
}

TEST(GenCallbackSlots, MemorySlotsNameTheirRoutines) {
    // The address is taken from the routine itself, so a row with the right name bound to another
    // routine fails.
    struct Expected {
        int32_t slot;
        char const* name;
        uintptr_t address;
    } const expected[] = {
        {509, "DSDisposeHandle", reinterpret_cast<uintptr_t>(&DSDisposeHandle)},
        {510, "DSDisposePtr", reinterpret_cast<uintptr_t>(&DSDisposePtr)},
        {511, "DSNewHClr", reinterpret_cast<uintptr_t>(&DSNewHClr)},
        {512, "DSSetHandleSize", reinterpret_cast<uintptr_t>(&DSSetHandleSize)},
        {513, "ClearMem", reinterpret_cast<uintptr_t>(&ClearMem)},
        {514, "SwapBlock", reinterpret_cast<uintptr_t>(&SwapBlock)},
        {515, "MoveBlock", reinterpret_cast<uintptr_t>(&MoveBlock)},
        {831, "DSNewPClr", reinterpret_cast<uintptr_t>(&DSNewPClr)},
    };
    for (auto const& e : expected) {
        SCOPED_TRACE(e.slot);
        GenCallbackSlot const* row = nullptr;
        // The whole table is scanned by slot number, so this test does not depend on the order of
        // rows. Should a slot occur twice, the later row would be the one compared.
        for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
            if (gGenCallbackSlots[i].slot == e.slot)
                row = &gGenCallbackSlots[i];
        }
        // Ends the test before the null row is dereferenced below.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, e.name);
        EXPECT_EQ(row->address, e.address);
    }
}

}  // namespace
