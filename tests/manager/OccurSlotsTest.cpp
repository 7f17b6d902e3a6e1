// The generated-code callback slots of occurrences.
#include <gtest/gtest.h>

#include "manager/GenCallbackSlots.h"
#include "manager/occurmgr.h"

namespace {

// Builds the name and the address from the same token, so the two cannot differ: ZB_EXPECTED(489,
// Occur) gives slot 489, "Occur" and the address of Occur. The order follows the fields of
// GenCallbackSlot.
#define ZB_EXPECTED(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

TEST(OccurSlotsTest, OccurrenceSlotsNameTheirRoutines) {
    GenCallbackSlot const expected[] = {
        ZB_EXPECTED(489, Occur),
        ZB_EXPECTED(490, AllocOccur),
        ZB_EXPECTED(491, DeallocOccur),
        ZB_EXPECTED(492, AllocOccurHdlr),
        ZB_EXPECTED(493, DeallocOccurHdlr),
        ZB_EXPECTED(494, CancelOnOccur),
        ZB_EXPECTED(495, FireOccurHdlr),
        ZB_EXPECTED(496, BindOccurHdlr),
        ZB_EXPECTED(497, HandlerTimedOut),
        ZB_EXPECTED(498, OnOccurrence),
        ZB_EXPECTED(499, OccurAtTime),
        ZB_EXPECTED(765, AllocThreadSafeOccurHdlr),
        ZB_EXPECTED(766, HandlerCalledImmediately),
        ZB_EXPECTED(780, AllocOccurHdlrStrict),
    };
    for (GenCallbackSlot const& e : expected) {
        SCOPED_TRACE(e.slot);
        GenCallbackSlot const* row = nullptr;
        // The search goes by slot number over the whole table, since the numbers expected here
        // have gaps, such as 499 to 765, and other routines may lie between them.
        for (size_t i = 0; i < gGenCallbackSlotCount; ++i) {
            if (gGenCallbackSlots[i].slot == e.slot)
                row = &gGenCallbackSlots[i];
        }
        // A slot that is not in the table ends the test here, before row is dereferenced.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, e.name);
        EXPECT_EQ(row->address, e.address);
    }
}

#undef ZB_EXPECTED

}  // namespace
