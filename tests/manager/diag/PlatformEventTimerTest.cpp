// Latency statistics over an injected clock: counts, totals, extremes, a
// clock set back, and queries with null outputs.
#include <gtest/gtest.h>

#include "manager/diag/PlatformEventTimer.h"

namespace ZB_FILE_LOCAL {

_HRTime gNow{0, 0};

int32_t FakeClock(_HRTime* now) {
    *now = gNow;
    return 0;
}

void AdvanceMs(int32_t ms) {
    _HRTime step{static_cast<uint32_t>(ms / 1000), (ms % 1000) * 1000000};
    HRTimeAdd(gNow, step, &gNow);
}

_HRTime Ms(int32_t ms) {
    return _HRTime{static_cast<uint32_t>(ms / 1000), (ms % 1000) * 1000000};
}

struct Stats {
    uint32_t count = 99;
    _HRTime total{9, 9}, reserved{9, 9}, min{9, 9}, max{9, 9};
};

Stats Query(PlatformEventTimer const& t) {
    Stats s;
    t.GetLatencyStats(&s.count, &s.total, &s.reserved, &s.min, &s.max);
    return s;
}

bool Same(_HRTime a, _HRTime b) {
    return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

class PlatformEventTimerTest : public testing::Test {
protected:
    void SetUp() override { gNow = _HRTime{1000, 500000000}; }
    // An interval of the given length.
    void Interval(int32_t ms) {
        EXPECT_EQ(m_timer.Start(), 0);
        AdvanceMs(ms);
        m_timer.Stop();
    }
    PlatformEventTimer m_timer{FakeClock};
};

TEST_F(PlatformEventTimerTest, AFreshRecordIsEmpty) {
    Stats s = Query(m_timer);
    EXPECT_EQ(s.count, 0u);
    for (_HRTime t : {s.total, s.reserved, s.min, s.max})
        EXPECT_TRUE(Same(t, Ms(0)));
}

TEST_F(PlatformEventTimerTest, IntervalsAreCountedSummedAndBounded) {
    for (int32_t ms : {3, 1, 5})
        Interval(ms);
    Stats s = Query(m_timer);
    EXPECT_EQ(s.count, 3u);
    EXPECT_TRUE(Same(s.total, Ms(9)));
    EXPECT_TRUE(Same(s.min, Ms(1)));
    EXPECT_TRUE(Same(s.max, Ms(5)));
    EXPECT_TRUE(Same(s.reserved, Ms(0)));
}

TEST_F(PlatformEventTimerTest, OneIntervalIsBothExtremes) {
    Interval(2);
    Stats s = Query(m_timer);
    EXPECT_EQ(s.count, 1u);
    EXPECT_TRUE(Same(s.min, Ms(2)));
    EXPECT_TRUE(Same(s.max, Ms(2)));
}

TEST_F(PlatformEventTimerTest, TotalsCarryIntoSeconds) {
    Interval(700);
    Interval(600);
    EXPECT_TRUE(Same(Query(m_timer).total, Ms(1300)));
}

TEST_F(PlatformEventTimerTest, AClockSetBackRecordsNothing) {
    Interval(4);
    m_timer.Start();
    gNow.seconds -= 1;
    m_timer.Stop();
    Stats s = Query(m_timer);
    EXPECT_EQ(s.count, 1u);
    EXPECT_TRUE(Same(s.total, Ms(4)));
}

TEST_F(PlatformEventTimerTest, ASecondStopMeasuresFromTheSameStart) {
    m_timer.Start();
    AdvanceMs(2);
    m_timer.Stop();
    AdvanceMs(3);
    m_timer.Stop();
    Stats s = Query(m_timer);
    EXPECT_EQ(s.count, 2u);
    EXPECT_TRUE(Same(s.max, Ms(5)));
    EXPECT_TRUE(Same(s.total, Ms(7)));
}

TEST_F(PlatformEventTimerTest, NullOutputsAreSkipped) {
    Interval(6);
    uint32_t count = 0;
    _HRTime max{0, 0};
    m_timer.GetLatencyStats(&count, nullptr, nullptr, nullptr, &max);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(Same(max, Ms(6)));
    m_timer.GetLatencyStats(nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(PlatformEventTimerClockTest, TheRealClockMeasuresForward) {
    PlatformEventTimer timer;
    EXPECT_EQ(timer.Start(), 0);
    timer.Stop();
    uint32_t count = 0;
    timer.GetLatencyStats(&count, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, 1u);
}

}  // namespace ZB_FILE_LOCAL
