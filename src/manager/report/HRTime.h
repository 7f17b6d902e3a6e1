// High-resolution time values: a point in time or a duration read from the
// real-time clock, in seconds and nanoseconds.
#pragma once

#include <cstdint>

struct _HRTime {
    uint32_t seconds;
    int32_t nanoseconds;  // [0, 999,999,999]
};

extern "C" {

// Reads the real-time clock; 0, or -1 when it cannot be read.
int32_t HRTimeNow(_HRTime* now);

// a - b; a negative nanosecond difference borrows one second.
void HRTimeSub(_HRTime a, _HRTime b, _HRTime* result);
// a + b; a nanosecond sum of one second or more carries one second.
void HRTimeAdd(_HRTime a, _HRTime b, _HRTime* result);

double HRTimeToSeconds(_HRTime t);
void HRTimeClear(_HRTime* t);
// -1, 0 or 1, by seconds and then nanoseconds, both unsigned.
int32_t HRTimeCompare(_HRTime a, _HRTime b);

// The multimedia-timer switch: kept, not consulted.
void SetUseMultimediaTimer(int32_t use);
int32_t GetUseMultimediaTimer(void);

}  // extern "C"
