// Clocks: the system tick, the real-time clock and sleeping.
#pragma once

#include <cstdint>

// A time from the real-time clock, or a duration.
struct PlatformTimeSpec {
    int64_t seconds;
    int32_t nanoseconds;  // [0, 999,999,999]
};

// The count of the system clock in its first millisecond. Above 0, which
// deadlines taken from the clock use for "none".
constexpr uint32_t kPlatformFirstTick = 1;

extern "C" {

// The count of the system clock: kPlatformFirstTick when the platform layer
// started, one tick a millisecond on; wraps at 2^32.
uint32_t tickGet(void);
// The count of the system clock elapsedMs milliseconds after it started.
uint32_t PlatformTicksAfterStart(uint64_t elapsedMs);
// Ticks per second of the system clock: 1000, so one tick is one millisecond.
int32_t sysClkRateGet(void);
// Ticks per second of the auxiliary clock; the host has none of its own, so it
// runs at the system clock's rate.
int32_t sysAuxClkRateGet(void);

// The real-time clock and its resolution; 0, or -1 when the clock cannot be read.
int32_t PlatformClockGetTime(PlatformTimeSpec* now);
int32_t PlatformClockGetRes(PlatformTimeSpec* resolution);

// Sleeps for the whole duration, resuming after interruptions; 0, or -1 for a
// null, negative or malformed duration.
int32_t PlatformNanoSleep(PlatformTimeSpec const* duration);

// Milliseconds to clock ticks, truncated, in 64-bit arithmetic: negative
// values give 0 and values beyond INT32_MAX ticks give INT32_MAX.
int32_t PlatformMsToTicksAtRate(int64_t ms, int32_t ticksPerSecond);
// The same at sysClkRateGet().
int32_t PlatformMsToTicks(int64_t ms);

}  // extern "C"
