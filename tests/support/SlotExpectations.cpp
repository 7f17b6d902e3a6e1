#include "support/SlotExpectations.h"

#include <gtest/gtest.h>

void ExpectSlotRows(std::initializer_list<GenCallbackSlot> expected) {
    for (GenCallbackSlot const& e : expected) {
        SCOPED_TRACE(e.slot);
        int found = 0;
        for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
            GenCallbackSlot const& row = gGenCallbackSlots[i];
            if (row.slot != e.slot)
                continue;
            ++found;
            EXPECT_STREQ(row.name, e.name);
            EXPECT_EQ(row.address, e.address);
        }
        EXPECT_EQ(found, 1);
    }
}
