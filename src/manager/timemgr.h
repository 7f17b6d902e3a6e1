// The time manager: the millisecond tick counter for time-outs and intervals.
#pragma once

#include <cstdint>

extern "C" {

// The platform's tick counter, one tick a millisecond; wraps at 2^32.
uint32_t MilliSecs(void);
// a - b in wrapping arithmetic: positive when a is later than b.
int32_t MillisecCmp(uint32_t a, uint32_t b);

}  // extern "C"
