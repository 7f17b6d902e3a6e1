// Built-in event codes as items of the event-type enumeration that
// diagrams see ("zbeventtype.ctl", items 0 to 58).
#pragma once

#include <cstdint>

inline constexpr int32_t kEventTypeMapSize = 63;
extern const uint8_t gEventTypeMap[kEventTypeMapSize];

// Callback slot 787: the item of the code's low 29 bits; 0 with a report
// for a code past the table.
void EventToEventTypeEnum(uint32_t code, uint32_t* out);
