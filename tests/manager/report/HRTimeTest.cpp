#include "manager/report/HRTime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ZB_FILE_LOCAL {

TEST(HRTime, SubtractionBorrowsAndAdditionCarries) {
    struct Case {
        _HRTime a, b, difference, sum;
    };
    Case const cases[] = {
        {{5, 200000000}, {3, 700000000}, {1, 500000000}, {8, 900000000}},
        {{1, 600000000}, {2, 400000000}, {0xFFFFFFFF, 200000000}, {4, 0}},
        {{7, 999999999}, {7, 999999999}, {0, 0}, {15, 999999998}},
        {{2, 0}, {0, 1}, {1, 999999999}, {2, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{0xFFFFFFFF, 500000000}, {0, 500000000}, {0xFFFFFFFF, 0}, {0, 0}},  // seconds wrap
    };
    for (Case const& c : cases) {
        _HRTime r{};
        HRTimeSub(c.a, c.b, &r);
        EXPECT_EQ(c.difference.seconds, r.seconds) << c.a.seconds << "." << c.a.nanoseconds << " - " << c.b.seconds;
        EXPECT_EQ(c.difference.nanoseconds, r.nanoseconds) << c.a.seconds << " - " << c.b.seconds;
        HRTimeAdd(c.a, c.b, &r);
        EXPECT_EQ(c.sum.seconds, r.seconds) << c.a.seconds << " + " << c.b.seconds;
        EXPECT_EQ(c.sum.nanoseconds, r.nanoseconds) << c.a.seconds << " + " << c.b.seconds;
    }
}

TEST(HRTime, CompareOrdersBySecondsThenNanosecondsUnsigned) {
    struct Case {
        _HRTime a, b;
        int32_t expected;
    };
    Case const cases[] = {
        {{2, 0}, {1, 999999999}, 1},
        {{1, 999999999}, {2, 0}, -1},
        {{3, 5}, {3, 5}, 0},
        {{3, 4}, {3, 5}, -1},
        {{0x80000000, 0}, {1, 0}, 1},  // seconds are unsigned
        {{1, -1}, {1, 0}, 1},          // so are nanoseconds
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, HRTimeCompare(c.a, c.b)) << c.a.seconds << "." << c.a.nanoseconds;
}

TEST(HRTime, ToSecondsAddsTheFraction) {
    struct Case {
        _HRTime t;
        double seconds;
    };
    Case const cases[] = {
        {{3, 250000000}, 3.25},
        {{0, 0}, 0.0},
        {{0xFFFFFFFF, 500000000}, 4294967295.5},
        {{0, -1}, 4294967295.0 / 1e9},  // nanoseconds taken as unsigned
    };
    for (Case const& c : cases)
        EXPECT_DOUBLE_EQ(c.seconds, HRTimeToSeconds(c.t)) << c.t.seconds << "." << c.t.nanoseconds;
}

TEST(HRTime, NowReadsTheRealTimeClock) {
    _HRTime now{};
    ASSERT_EQ(0, HRTimeNow(&now));
    auto expected = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(now.seconds), 5.0);
    EXPECT_GE(now.nanoseconds, 0);
    EXPECT_LT(now.nanoseconds, 1000000000);
    EXPECT_EQ(-1, HRTimeNow(nullptr));
}

TEST(HRTime, ClearZeroesAndNullResultsAreIgnored) {
    _HRTime t{12, 34};
    HRTimeClear(&t);
    EXPECT_EQ(0u, t.seconds);
    EXPECT_EQ(0, t.nanoseconds);
    HRTimeClear(nullptr);
    HRTimeSub({1, 0}, {0, 0}, nullptr);
    HRTimeAdd({1, 0}, {0, 0}, nullptr);
}

TEST(HRTime, MultimediaTimerSwitchIsKept) {
    EXPECT_EQ(0, GetUseMultimediaTimer());
    SetUseMultimediaTimer(1);
    EXPECT_EQ(1, GetUseMultimediaTimer());
    SetUseMultimediaTimer(0);
    EXPECT_EQ(0, GetUseMultimediaTimer());
}

}  // namespace ZB_FILE_LOCAL
