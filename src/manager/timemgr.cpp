// The time manager's tick counter.
#include "manager/timemgr.h"

#include "platform/PlatformClock.h"

extern "C" {

uint32_t MilliSecs(void) { return tickGet(); }

int32_t MillisecCmp(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // extern "C"
