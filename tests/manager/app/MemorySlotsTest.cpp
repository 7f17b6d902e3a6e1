// The generated-code callback slots served so far.

#include <gtest/gtest.h>

#include "support/SlotExpectations.h"

#include <cstring>
#include <set>

#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"

namespace ZB_FILE_LOCAL {

TEST(GenCallbackSlots, RowsAreAscendingUniqueAndBound) {
    ASSERT_GT(gGenCallbackSlotCount, 0u);
    for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
        SCOPED_TRACE(gGenCallbackSlots[i].name);
        EXPECT_NE(gGenCallbackSlots[i].address, 0u);
        EXPECT_GT(std::strlen(gGenCallbackSlots[i].name), 0u);
        if (i > 0) {
            EXPECT_LT(gGenCallbackSlots[i - 1].slot, gGenCallbackSlots[i].slot);
        }
    }
}

TEST(GenCallbackSlots, MemorySlotsNameTheirRoutines) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(509, DSDisposeHandle),
        ZB_EXPECTED_SLOT(510, DSDisposePtr),
        ZB_EXPECTED_SLOT(511, DSNewHClr),
        ZB_EXPECTED_SLOT(512, DSSetHandleSize),
        ZB_EXPECTED_SLOT(513, ClearMem),
        ZB_EXPECTED_SLOT(514, SwapBlock),
        ZB_EXPECTED_SLOT(515, MoveBlock),
        ZB_EXPECTED_SLOT(831, DSNewPClr),
    });
}

}  // namespace ZB_FILE_LOCAL
