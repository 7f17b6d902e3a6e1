/*
 * Checks the tick counter, the calendar clock, sleeping and the conversion from milliseconds to
 * ticks. Tests that need time to pass sleep for real and accept any longer pause, so a slow
 * machine does not fail them. The wrap of the 32-bit count and the limits of the conversion are
 * checked with tables, since no test could wait for them.
 */
#include "platform/PlatformClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>

namespace ZB_FILE_LOCAL {

TEST(PlatformClock, SystemClockRunsAtOneTickPerMillisecond) {
    EXPECT_EQ(1000, sysClkRateGet());
    EXPECT_GT(sysAuxClkRateGet(), 0);
}

TEST(PlatformClock, TicksAdvanceWithTime) {
    uint32_t before = tickGet();
    // 20,000,000 ns are 20 ms, hence at least 20 ticks at one tick per millisecond.
    PlatformTimeSpec pause{0, 20000000};
    ASSERT_EQ(0, PlatformNanoSleep(&pause));
    // The unsigned difference stays right even if the count wraps between the two readings.
    EXPECT_GE(tickGet() - before, 20u);
}

TEST(PlatformClock, CountStartsAboveZeroAndStepsOneTickAMillisecondAcrossTheWrap) {
    EXPECT_NE(0u, PlatformTicksAfterStart(0)) << "the first millisecond would read as no deadline";
    struct Case {
        uint64_t elapsedMs;
        uint32_t count;
    };
    // The count is the first tick plus the elapsed time, modulo 2^32. One whole turn of
    // 0x100000000 ms therefore gives the first tick again, and five turns plus 12345 ms read like
    // 12345 ms.
    Case const cases[] = {
        {0, kPlatformFirstTick},
        {999, kPlatformFirstTick + 999},
        {0xFFFFFFFFull - kPlatformFirstTick, 0xFFFFFFFFu},
        {0x100000000ull - kPlatformFirstTick, 0},  // once a wrap, as any tick count
        {0x100000000ull, kPlatformFirstTick},
        {0x500000000ull + 12345, kPlatformFirstTick + 12345},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.count, PlatformTicksAfterStart(c.elapsedMs)) << c.elapsedMs << " ms";
        // At the wrap this is 0 - 0xFFFFFFFF, which is 1 in unsigned arithmetic.
        EXPECT_EQ(1u, PlatformTicksAfterStart(c.elapsedMs + 1) - PlatformTicksAfterStart(c.elapsedMs))
            << c.elapsedMs << " ms";
    }
}

TEST(PlatformClock, RealTimeClockReadsTheCalendarTime) {
    PlatformTimeSpec now{};
    ASSERT_EQ(0, PlatformClockGetTime(&now));
    auto expected = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The two clocks are read one after the other, so a few seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(now.seconds), 5.0);
    EXPECT_GE(now.nanoseconds, 0);
    EXPECT_LT(now.nanoseconds, 1000000000);

    PlatformTimeSpec resolution{};
    ASSERT_EQ(0, PlatformClockGetRes(&resolution));
    EXPECT_EQ(0, resolution.seconds);
    EXPECT_GT(resolution.nanoseconds, 0);

    EXPECT_EQ(-1, PlatformClockGetTime(nullptr));
    EXPECT_EQ(-1, PlatformClockGetRes(nullptr));
}

TEST(PlatformClock, NanoSleepSleepsTheWholeDurationAndRefusesBadOnes) {
    auto start = std::chrono::steady_clock::now();
    PlatformTimeSpec pause{0, 15000000};
    ASSERT_EQ(0, PlatformNanoSleep(&pause));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));

    // Seconds must not be negative, and nanoseconds must lie in 0 to 999,999,999; a full second
    // belongs in the seconds field.
    PlatformTimeSpec const bad[] = {{-1, 0}, {0, -1}, {0, 1000000000}};
    for (PlatformTimeSpec const& d : bad)
        EXPECT_EQ(-1, PlatformNanoSleep(&d)) << d.seconds << " s " << d.nanoseconds << " ns";
    EXPECT_EQ(-1, PlatformNanoSleep(nullptr));
}

TEST(PlatformClock, MillisecondsToTicksIsExactAndClamped) {
    struct Case {
        int64_t ms;
        int32_t rate;
        int32_t ticks;
    };
    // Ticks are ms * rate / 1000 rounded down, held within 0 and INT32_MAX: at 60 ticks a second,
    // 16 ms give 0.96 and so 0, 17 ms give 1.02 and so 1. For INT64_MAX even a 64-bit product
    // would overflow, yet the result must be the upper limit. A rate of 0 gives 0.
    Case const cases[] = {
        {-5, 1000, 0},
        {INT64_MIN, 1000, 0},
        {0, 1000, 0},
        {1, 1000, 1},
        {999, 1000, 999},
        {36 * 60 * 1000, 1000, 36 * 60 * 1000},  // past the 32-bit product's limit
        {24LL * 3600 * 1000, 1000, 24 * 3600 * 1000},
        {INT32_MAX, 1000, INT32_MAX},
        {int64_t{INT32_MAX} + 1, 1000, INT32_MAX},
        {INT64_MAX, 1000, INT32_MAX},
        {16, 60, 0},  // below one tick
        {17, 60, 1},
        {1000, 60, 60},
        {36 * 60 * 1000, 60, 36 * 60 * 60},
        {1, INT32_MAX, INT32_MAX / 1000},
        {1999, INT32_MAX, INT32_MAX},
        {1000, 0, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.ticks, PlatformMsToTicksAtRate(c.ms, c.rate)) << c.ms << " ms at " << c.rate;
    EXPECT_EQ(2500, PlatformMsToTicks(2500));
    EXPECT_EQ(INT32_MAX, PlatformMsToTicks(INT64_MAX));
}

}  // namespace ZB_FILE_LOCAL
