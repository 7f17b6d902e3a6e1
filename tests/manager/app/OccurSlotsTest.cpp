// The generated-code callback slots of occurrences.
#include <gtest/gtest.h>

#include "support/SlotExpectations.h"

#include "manager/app/GenCallbackSlots.h"
#include "manager/threads/OccurrenceManager.h"

namespace ZB_FILE_LOCAL {

TEST(OccurSlotsTest, OccurrenceSlotsNameTheirRoutines) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(489, Occur),
        ZB_EXPECTED_SLOT(490, AllocOccur),
        ZB_EXPECTED_SLOT(491, DeallocOccur),
        ZB_EXPECTED_SLOT(492, AllocOccurHdlr),
        ZB_EXPECTED_SLOT(493, DeallocOccurHdlr),
        ZB_EXPECTED_SLOT(494, CancelOnOccur),
        ZB_EXPECTED_SLOT(495, FireOccurHdlr),
        ZB_EXPECTED_SLOT(496, BindOccurHdlr),
        ZB_EXPECTED_SLOT(497, HandlerTimedOut),
        ZB_EXPECTED_SLOT(498, OnOccurrence),
        ZB_EXPECTED_SLOT(499, OccurAtTime),
        ZB_EXPECTED_SLOT(765, AllocThreadSafeOccurHdlr),
        ZB_EXPECTED_SLOT(766, HandlerCalledImmediately),
        ZB_EXPECTED_SLOT(780, AllocOccurHdlrStrict),
    });
}

}  // namespace ZB_FILE_LOCAL
