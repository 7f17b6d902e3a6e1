#include <gtest/gtest.h>

#include "manager/time/TimeManager.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

TEST(GenCallbackSlots, TimeSlotsNameTheirRoutines) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(577, MilliSecs),
        ZB_EXPECTED_SLOT(578, TimeInSecs),
        ZB_EXPECTED_SLOT(579, SecsToDate),
        ZB_EXPECTED_SLOT(580, DateToSecs),
        ZB_EXPECTED_SLOT(581, ATime128ToZBDateRec),
        ZB_EXPECTED_SLOT(582, ZBDateRecToATime128),
        ZB_EXPECTED_SLOT(583, GetFloat64Time),
        ZB_EXPECTED_SLOT(751, GetCurrentATime128),
    });
}

}  // namespace ZB_FILE_LOCAL
