/*
 * Checks that each time routine sits in the callback table under its expected slot number, name
 * and address. The test walks a list of expected rows and searches the whole table for each slot,
 * so the order of the table does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "manager/GenCallbackSlots.h"
#include "manager/timemgr.h"

namespace {

TEST(GenCallbackSlots, TimeSlotsNameTheirRoutines) {
    struct Expected {
        int32_t slot;
        char const* name;
        uintptr_t address;
    } const expected[] = {
        {577, "MilliSecs", reinterpret_cast<uintptr_t>(&MilliSecs)},
        {578, "TimeInSecs", reinterpret_cast<uintptr_t>(&TimeInSecs)},
        {579, "SecsToDate", reinterpret_cast<uintptr_t>(&SecsToDate)},
        {580, "DateToSecs", reinterpret_cast<uintptr_t>(&DateToSecs)},
        {581, "ATime128ToZBDateRec", reinterpret_cast<uintptr_t>(&ATime128ToZBDateRec)},
        {582, "ZBDateRecToATime128", reinterpret_cast<uintptr_t>(&ZBDateRecToATime128)},
        {583, "GetFloat64Time", reinterpret_cast<uintptr_t>(&GetFloat64Time)},
        {751, "GetCurrentATime128", reinterpret_cast<uintptr_t>(&GetCurrentATime128)},
    };
    for (auto const& e : expected) {
        // Adds the slot number to any failure message of this pass.
        SCOPED_TRACE(e.slot);
        GenCallbackSlot const* row = nullptr;
        for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
            if (gGenCallbackSlots[i].slot == e.slot)
                row = &gGenCallbackSlots[i];
        }
        // Ends the whole test at the first slot that is not found, because the next two lines read
        // through row.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, e.name);
        EXPECT_EQ(row->address, e.address);
    }
}

}  // namespace
