// Window-manager timers: one entry per window and id, killing, firing of
// due timers in one check, negative ids, and firing through the loop.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "support/TestThreads.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

class WindowTimerTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_window = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
        ASSERT_NE(nullptr, m_window);
        s_ids.clear();
    }

    // The timer ids of the timer events queued now, in order.
    static std::vector<intptr_t> QueuedTimerIds() {
        std::vector<intptr_t> ids;
        WEvent e;
        while (WGetNextEvent(&e))
            if (e.what == kWEvTimer)
                ids.push_back(e.data[0]);
        return ids;
    }

    static int32_t Record(WEvent* e, intptr_t) {
        if (e->what == kWEvTimer)
            s_ids.push_back(e->data[0]);
        return 0;
    }

    Wind_t** m_window = nullptr;
    static std::vector<intptr_t> s_ids;
};

std::vector<intptr_t> WindowTimerTest::s_ids;

TEST_F(WindowTimerTest, StartingTheSameTimerTwiceKeepsOneEntry) {
    EXPECT_TRUE(WStartTimer(m_window, 0, 3));
    EXPECT_FALSE(WStartTimer(m_window, 0, 3));
    EXPECT_TRUE(WStartTimer(m_window, 0, 4));
    EXPECT_EQ(2, WCheckTimers());
    EXPECT_EQ((std::vector<intptr_t>{3, 4}), QueuedTimerIds());
}

TEST_F(WindowTimerTest, TwoTimersDueTogetherFireInOneCheck) {
    Wind_t** other = WCreate(0, nullptr, nullptr, nullptr, 0, 0, 0);
    ASSERT_TRUE(WStartTimer(m_window, 0, 1));
    ASSERT_TRUE(WStartTimer(other, 0, 2));
    ASSERT_TRUE(WStartTimer(m_window, 60000, 9));
    EXPECT_EQ(2, WCheckTimers());
    EXPECT_EQ(0, WCheckTimers());
    // Timers are one-shot; the far one is still there.
    EXPECT_TRUE(WKillTimer(m_window, 9));
    EXPECT_FALSE(WKillTimer(m_window, 9));
    WEvent e;
    std::vector<intptr_t> who;
    while (WGetNextEvent(&e)) {
        EXPECT_EQ(kWEvTimer, e.what);
        EXPECT_EQ(1, e.flags);
        who.push_back(e.who);
    }
    EXPECT_EQ(2u, who.size());
}

TEST_F(WindowTimerTest, KillingWithIdMinusOneRemovesAnyOfTheWindowsTimers) {
    ASSERT_TRUE(WStartTimer(m_window, 60000, 1));
    ASSERT_TRUE(WStartTimer(m_window, 50000, 2));
    ASSERT_TRUE(WStartTimer(WAppWindow(), 0, 7));
    EXPECT_TRUE(WKillTimer(m_window, -1));
    EXPECT_TRUE(WKillTimer(m_window, -1));
    EXPECT_FALSE(WKillTimer(m_window, -1));
    EXPECT_EQ(1, WCheckTimers());
    EXPECT_EQ((std::vector<intptr_t>{7}), QueuedTimerIds());
}

TEST_F(WindowTimerTest, KillAllTimersLeavesOtherWindowsAlone) {
    Wind_t** other = WCreate(0, nullptr, nullptr, nullptr, 0, 0, 0);
    for (int32_t id : {1, 2, 3})
        ASSERT_TRUE(WStartTimer(m_window, 0, id));
    ASSERT_TRUE(WStartTimer(other, 0, 4));
    WKillAllTimers(m_window);
    EXPECT_EQ(1, WCheckTimers());
    EXPECT_EQ((std::vector<intptr_t>{4}), QueuedTimerIds());
}

TEST_F(WindowTimerTest, NegativeIdsFireNoEvent) {
    CapturedReports reports;
    ASSERT_TRUE(WStartTimer(m_window, 0, -2));
    EXPECT_EQ(1, WCheckTimers());
    EXPECT_EQ(0u, reports.count(kDWarn));
    ASSERT_TRUE(WStartTimer(m_window, 0, -5));
    EXPECT_EQ(1, WCheckTimers());
    EXPECT_TRUE(reports.contains("timerId= -5"));
    EXPECT_TRUE(QueuedTimerIds().empty());
}

TEST_F(WindowTimerTest, ANullWindowIsRefused) {
    CapturedReports reports;
    EXPECT_TRUE(WStartTimer(nullptr, 0, 1));
    EXPECT_TRUE(reports.contains("Passing NULL window is bad mojo!"));
    EXPECT_EQ(0, WCheckTimers());
}

TEST_F(WindowTimerTest, TheWindowCodeNamesTheApplicationWindow) {
    ASSERT_TRUE(WStartTimer(reinterpret_cast<Wind_t**>(wAPPWIND), 0, 5));
    EXPECT_FALSE(WStartTimer(WAppWindow(), 0, 5));
    EXPECT_EQ(1, WCheckTimers());
    WEvent e;
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(reinterpret_cast<intptr_t>(WAppWindow()), e.who);
}

TEST_F(WindowTimerTest, ATimerFiresThroughTheLoop) {
    // The later timer starts first. The sooner one is due first only when both
    // starts fall within the spread of their intervals, so a pair whose starts
    // lay further apart is killed and started again.
    constexpr int32_t kSoon = 5, kLate = 100;
    bool started = true;
    ASSERT_TRUE(WaitFor([&] {
        WKillAllTimers(m_window);
        uint32_t const begun = MilliSecs();
        started = WStartTimer(m_window, kLate, 11) && WStartTimer(m_window, kSoon, 10);
        return !started || MillisecCmp(MilliSecs(), begun) < kLate - kSoon;
    }));
    ASSERT_TRUE(started);
    EXPECT_TRUE(PumpUntil([] { return s_ids.size() == 2; }));
    EXPECT_EQ((std::vector<intptr_t>{10, 11}), s_ids);
}

// Only the user-interface thread checks the timers: a check from another
// thread fires nothing and leaves the timer handler where it runs, so the
// due timer still reaches its window through the loop.
TEST_F(WindowTimerTest, ACheckOffTheUserInterfaceThreadIsRefused) {
    ASSERT_TRUE(WStartTimer(m_window, 0, 5));
    int32_t fired = -1;
    std::thread other([&fired] { fired = WCheckTimers(); });
    other.join();
    EXPECT_EQ(0, fired);
    EXPECT_TRUE(PumpUntil([] { return s_ids.size() == 1; }));
    EXPECT_EQ((std::vector<intptr_t>{5}), s_ids);
}

TEST_F(WindowTimerTest, DestroyingAWindowKillsItsTimers) {
    ASSERT_TRUE(WStartTimer(m_window, 0, 1));
    WDestroy(m_window);
    WMainLoop(0, 0);
    EXPECT_EQ(0, WCheckTimers());
}

}  // namespace ZB_FILE_LOCAL
