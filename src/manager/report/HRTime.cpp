#include "manager/report/HRTime.h"

#include <atomic>

#include "platform/PlatformClock.h"

namespace {

constexpr int32_t kNanosPerSecond = 1000000000;

std::atomic<int32_t> s_useMultimediaTimer{0};

}  // namespace

extern "C" int32_t HRTimeNow(_HRTime* now) {
    PlatformTimeSpec ts{};
    int32_t rc = PlatformClockGetTime(&ts);
    if (rc == 0 && now) {
        now->seconds = static_cast<uint32_t>(ts.seconds);
        now->nanoseconds = ts.nanoseconds;
    }
    return now ? rc : -1;
}

// Nanoseconds are summed in 64 bits so that values out of range cannot overflow.
extern "C" void HRTimeSub(_HRTime a, _HRTime b, _HRTime* result) {
    if (!result)
        return;
    uint32_t seconds = a.seconds - b.seconds;
    int64_t nanoseconds = int64_t{a.nanoseconds} - b.nanoseconds;
    if (nanoseconds < 0) {
        nanoseconds += kNanosPerSecond;
        --seconds;
    }
    *result = {seconds, static_cast<int32_t>(nanoseconds)};
}

extern "C" void HRTimeAdd(_HRTime a, _HRTime b, _HRTime* result) {
    if (!result)
        return;
    uint32_t seconds = a.seconds + b.seconds;
    int64_t nanoseconds = int64_t{a.nanoseconds} + b.nanoseconds;
    if (nanoseconds >= kNanosPerSecond) {
        nanoseconds -= kNanosPerSecond;
        ++seconds;
    }
    *result = {seconds, static_cast<int32_t>(nanoseconds)};
}

extern "C" double HRTimeToSeconds(_HRTime t) {
    return static_cast<double>(t.seconds) + static_cast<double>(static_cast<uint32_t>(t.nanoseconds)) / 1e9;
}

extern "C" void HRTimeClear(_HRTime* t) {
    if (t)
        *t = {0, 0};
}

extern "C" int32_t HRTimeCompare(_HRTime a, _HRTime b) {
    if (a.seconds != b.seconds)
        return a.seconds < b.seconds ? -1 : 1;
    uint32_t an = static_cast<uint32_t>(a.nanoseconds);
    uint32_t bn = static_cast<uint32_t>(b.nanoseconds);
    return an == bn ? 0 : an < bn ? -1 : 1;
}

extern "C" void SetUseMultimediaTimer(int32_t use) {
    s_useMultimediaTimer.store(use);
}

extern "C" int32_t GetUseMultimediaTimer(void) {
    return s_useMultimediaTimer.load();
}
