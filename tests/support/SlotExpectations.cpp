#include "support/SlotExpectations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Expects each slot once among count rows, with its name and address.
void ExpectRows(std::initializer_list<GenCallbackSlot> expected, size_t count,
                std::function<GenCallbackSlot(size_t)> const& rowAt) {
    for (GenCallbackSlot const& e : expected) {
        SCOPED_TRACE(e.slot);
        int found = 0;
        for (size_t i = 0; i < count; ++i) {
            GenCallbackSlot const row = rowAt(i);
            if (row.slot != e.slot)
                continue;
            ++found;
            EXPECT_STREQ(row.name, e.name);
            EXPECT_EQ(row.address, e.address);
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace

void ExpectSlotRows(std::initializer_list<GenCallbackSlot> expected) {
    ExpectRows(expected, gGenCallbackSlotCount, [](size_t i) { return gGenCallbackSlots[i]; });
}

void ExpectInstalledSlotRows(std::initializer_list<GenCallbackSlot> expected) {
    ExpectRows(expected, GenCallbackInstalledSlotCount(), GenCallbackInstalledSlot);
    for (GenCallbackSlot const& e : expected)
        EXPECT_EQ(GenCallbackSlotRoutine(e.slot), e.address) << e.slot;
}
