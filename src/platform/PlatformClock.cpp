/*
 * Offers the host's clocks and sleep as C functions. Ticks are counted on the steady clock, so
 * setting the wall time does not move them, while the time and resolution queries use
 * CLOCK_REALTIME. Both clock rates come from one constant, which also defines the tick duration,
 * so counting and conversion agree.
 */
#include "platform/PlatformClock.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

namespace {

constexpr int32_t kTicksPerSecond = 1000;
constexpr int32_t kNanosPerSecond = 1000000000;

using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;

// The first call fixes the start and later calls return the same instant. Initialization of a
// local static is thread-safe, so concurrent first calls agree too.
std::chrono::steady_clock::time_point Start() {
    static std::chrono::steady_clock::time_point const s_start = std::chrono::steady_clock::now();
    return s_start;
}

// clock_gettime and clock_getres share one signature, so both go through here. On failure *out is
// left untouched.
int32_t ReadClock(int (*read)(clockid_t, timespec*), PlatformTimeSpec* out) {
    timespec ts{};
    if (!out || read(CLOCK_REALTIME, &ts) != 0)
        return -1;
    out->seconds = static_cast<int64_t>(ts.tv_sec);
    out->nanoseconds = static_cast<int32_t>(ts.tv_nsec);
    return 0;
}

}  // namespace

extern "C" uint32_t tickGet(void) {
    auto elapsed = std::chrono::steady_clock::now() - Start();
    return PlatformTicksAfterStart(static_cast<uint64_t>(std::chrono::duration_cast<Ticks>(elapsed).count()));
}

extern "C" uint32_t PlatformTicksAfterStart(uint64_t elapsedMs) {
    // The sum is made in 64 bits and cut to the low 32: 0 ms gives 1, and 4294967295 ms wraps to
    // 0.
    return static_cast<uint32_t>(kPlatformFirstTick + elapsedMs);
}

extern "C" int32_t sysClkRateGet(void) {
    return kTicksPerSecond;
}

extern "C" int32_t sysAuxClkRateGet(void) {
    return kTicksPerSecond;
}

extern "C" int32_t PlatformClockGetTime(PlatformTimeSpec* now) {
    return ReadClock(clock_gettime, now);
}

extern "C" int32_t PlatformClockGetRes(PlatformTimeSpec* resolution) {
    return ReadClock(clock_getres, resolution);
}

extern "C" int32_t PlatformNanoSleep(PlatformTimeSpec const* duration) {
    if (!duration || duration->seconds < 0 || duration->nanoseconds < 0 ||
        duration->nanoseconds >= kNanosPerSecond)
        return -1;
    timespec left{};
    // time_t may be 32 bits wide: longer sleeps are cut to its range.
    left.tv_sec = static_cast<time_t>(duration->seconds > INT32_MAX ? INT32_MAX : duration->seconds);
    left.tv_nsec = duration->nanoseconds;
    // An interrupted nanosleep stores the time remaining in left, so the next round sleeps only
    // the rest and not the whole duration again.
    while (nanosleep(&left, &left) != 0) {
        if (errno != EINTR)
            return -1;
    }
    return 0;
}

extern "C" int32_t PlatformMsToTicksAtRate(int64_t ms, int32_t ticksPerSecond) {
    if (ms <= 0 || ticksPerSecond <= 0)
        return 0;
    // Whole seconds and the remainder are converted apart, so that the limit can be tested before
    // multiplying. For 1500 ms at 60 ticks a second this gives 60 + 500 * 60 / 1000 = 90.
    int64_t seconds = ms / 1000;
    if (seconds > INT32_MAX / ticksPerSecond)
        return INT32_MAX;
    int64_t ticks = seconds * ticksPerSecond + (ms % 1000) * ticksPerSecond / 1000;
    // The remainder can still pass the limit: at 1000 ticks a second, 2147483999 ms passes the
    // test above but gives 2147483999 ticks, which is cut to 2147483647.
    return ticks > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ticks);
}

extern "C" int32_t PlatformMsToTicks(int64_t ms) {
    return PlatformMsToTicksAtRate(ms, sysClkRateGet());
}
