/*
 * Turns an event code into an item number through a 63-entry byte table, reporting codes past its
 * end and answering 0 for them.
 */
#include "execsupp/events/EventTypeMap.h"

#include "manager/report/DebugStream.h"
#include "objmgr/core/AbstractEvent.h"

static const char _rcsid_[] = "";

const uint8_t gEventTypeMap[kEventTypeMapSize] = {
    0,  1,  58, 41, 3,  31, 30, 33, 37, 36, 23, 25, 26, 27, 35, 34,  // 0-15
    57, 55, 32, 42, 53, 51, 49, 22, 24, 40, 2,  29, 52, 50, 56, 54,  // 16-31
    28, 0,  0,  0,  0,  44, 43, 7,  6,  8,  9,  18, 19, 13, 17, 10,  // 32-47
    11, 12, 21, 45, 48, 47, 46, 5,  4,  14, 16, 38, 39, 15, 20,      // 48-62
};

// Some codes inside the table also map to 0, so 0 alone does not mean out of range: index 2 gives
// 58, index 33 gives 0 without a report.
void EventToEventTypeEnum(uint32_t code, uint32_t* out) {
    uint32_t const index = code & kEventCodeMask;
    uint32_t value = 0;
    if (index < static_cast<uint32_t>(kEventTypeMapSize))
        value = gEventTypeMap[index];
    else
        DebugStream("execsupp/events/EventTypeMap", __LINE__, _rcsid_, kDWarn)
            << "Event out of range " << DbgFmtNum(static_cast<unsigned long>(index), "%lx");
    if (out)
        *out = value;
}
