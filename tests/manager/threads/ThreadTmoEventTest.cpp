// The deadline event that the occurrence timer thread waits on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformClock.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Gives each test its own event and at most one waiter thread. A test that starts the waiter must
// join it before it ends: TearDown destroys the event the waiter uses, and a std::thread destroyed
// while joinable terminates the program.
class ThreadTmoEventTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
        ASSERT_EQ(ThTmoEventCreate(&m_event), mgNoErr);
        ASSERT_NE(m_event, nullptr);
    }
    void TearDown() override { ThTmoEventDestroy(m_event); }

    // Waits on another thread; true once the wait returned.
    void StartWaiter() {
        m_waiter = std::thread([this] {
            ThTmoEventWait(m_event);
            // The time is stored before the flag, so whoever sees m_returned true also reads the
            // matching time.
            m_returnedAt.store(MilliSecs());
            m_returned.store(true);
        });
    }
    // Looks about once a millisecond and stops early when the wait has returned. Sleeps can last
    // longer than asked, so ms is a minimum, not an exact limit, before it gives up with false.
    bool ReturnsWithin(int ms) {
        for (int i = 0; i < ms && !m_returned.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_returned.load();
    }
    void JoinWaiter() {
        if (m_waiter.joinable())
            m_waiter.join();
    }

    ThTmoEvent* m_event = nullptr;
    std::thread m_waiter;
    std::atomic<bool> m_returned{false};
    std::atomic<uint32_t> m_returnedAt{0};
};

// A deadline of 0 means none: a tick counter that reads 0 stands for 1.
uint32_t Deadline(uint32_t t) { return t ? t : 1; }

TEST_F(ThreadTmoEventTest, PastOrImminentDeadlineReturnsAtOnce) {
    for (uint32_t deadline : {MilliSecs() - 1000, MilliSecs() - 1, MilliSecs()}) {
        ThTmoEventSet(m_event, Deadline(deadline));
        ThTmoEventWait(m_event);
    }
    // There is nothing to compare: the test passes by getting here, since a wait that did not
    // return would hang it.
    SUCCEED();
}

TEST_F(ThreadTmoEventTest, NowInTheClocksFirstMillisecondIsADeadline) {
    // Passed on without Deadline(), unlike in the other cases: if the clock's first reading were
    // 0, the event would take it for "no deadline" and the waiter would stay asleep.
    uint32_t const now = PlatformTicksAfterStart(0);  // MilliSecs() right after the clock started
    ThTmoEventSet(m_event, now);
    StartWaiter();
    bool const returned = ReturnsWithin(5000);
    // Without this second deadline, a failing test would block forever in JoinWaiter instead of
    // reporting the failure.
    if (!returned)
        ThTmoEventSet(m_event, Deadline(MilliSecs() - 1));  // lets the waiter go
    JoinWaiter();
    EXPECT_TRUE(returned) << "a deadline of " << now << " was taken for none";
}

TEST_F(ThreadTmoEventTest, FutureDeadlineIsWaitedFor) {
    uint32_t deadline = Deadline(MilliSecs() + 30);
    ThTmoEventSet(m_event, deadline);
    ThTmoEventWait(m_event);
    EXPECT_GE(MillisecCmp(MilliSecs(), deadline), 0);
}

TEST_F(ThreadTmoEventTest, ZeroDeadlineWaitsUntilADeadlineIsSet) {
    ThTmoEventSet(m_event, 0);
    StartWaiter();
    EXPECT_FALSE(ReturnsWithin(50)) << "no deadline: no time limit";
    ThTmoEventSet(m_event, 0);
    EXPECT_FALSE(ReturnsWithin(30)) << "the value already stored wakes nobody";
    uint32_t deadline = Deadline(MilliSecs() + 20);
    ThTmoEventSet(m_event, deadline);
    EXPECT_TRUE(ReturnsWithin(5000));
    JoinWaiter();
    EXPECT_GE(MillisecCmp(m_returnedAt.load(), deadline), 0) << "then it waits for that deadline";
}

TEST_F(ThreadTmoEventTest, EarlierDeadlineShortensAWait) {
    // Ten minutes ahead, so a return within five seconds can only come from the earlier deadline
    // set below.
    ThTmoEventSet(m_event, MilliSecs() + 600000);
    StartWaiter();
    EXPECT_FALSE(ReturnsWithin(30));
    ThTmoEventSet(m_event, Deadline(MilliSecs() - 1));
    EXPECT_TRUE(ReturnsWithin(5000));
    JoinWaiter();
}

// The occurrence timer moves its deadline later with every armed read: the
// waiter reads the later one when the earlier comes, woken by none of them.
TEST_F(ThreadTmoEventTest, LaterDeadlinesWakeNobodyAndAreWaitedFor) {
    ThTmoEventSet(m_event, Deadline(MilliSecs() + 40));
    StartWaiter();
    EXPECT_FALSE(ReturnsWithin(10));
    uint32_t last = 0;
    // Each pass sets a slightly later deadline; the last one lies 110 ms after the moment it is
    // set. The waiter began with 40 ms and has to go on waiting when that time comes.
    for (int i = 1; i <= 50; ++i)
        ThTmoEventSet(m_event, last = Deadline(MilliSecs() + 60 + static_cast<uint32_t>(i)));
    EXPECT_TRUE(ReturnsWithin(5000));
    JoinWaiter();
    EXPECT_GE(MillisecCmp(m_returnedAt.load(), last), 0) << "it waited for the last deadline";
    // No wakes counted means the waiter found the later deadline by itself when its first one ran
    // out.
    EXPECT_EQ(ThTmoEventWakes(m_event), 0u);
}

// Follows the wake counter: 1 after the first real deadline, still 1 after a later deadline and
// after 0, then 2 when a past deadline ends the wait.
TEST_F(ThreadTmoEventTest, OnlyADeadlineBeforeTheWaitersOneWakesIt) {
    ThTmoEventSet(m_event, 0);
    StartWaiter();
    EXPECT_FALSE(ReturnsWithin(20));
    ThTmoEventSet(m_event, MilliSecs() + 600000);
    EXPECT_EQ(ThTmoEventWakes(m_event), 1u) << "a first deadline ends a wait without one";
    EXPECT_FALSE(ReturnsWithin(20));
    ThTmoEventSet(m_event, MilliSecs() + 700000);
    ThTmoEventSet(m_event, 0);
    EXPECT_EQ(ThTmoEventWakes(m_event), 1u) << "neither a later deadline nor none wakes it";
    ThTmoEventSet(m_event, Deadline(MilliSecs() - 1));
    EXPECT_TRUE(ReturnsWithin(5000));
    JoinWaiter();
    EXPECT_EQ(ThTmoEventWakes(m_event), 2u);
}

TEST_F(ThreadTmoEventTest, DestroyRefusesAWrongVerifier) {
    CapturedReports reports;
    ThTmoEventDestroy(nullptr);
    EXPECT_EQ(reports.count(), 0u);
    // Zeroed storage with pointer alignment passes for an event whose verifier is wrong. Destroy
    // answers it with a warning, while Set and Wait report at kDAbort.
    alignas(void*) unsigned char zeros[64] = {};
    ThTmoEventDestroy(reinterpret_cast<ThTmoEvent*>(zeros));
    EXPECT_TRUE(reports.contains("Bad ThTmoEvent in ThTmoEventDestroy()"));
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST_F(ThreadTmoEventTest, SetAndWaitReportAWrongVerifierFatally) {
    CapturedReports reports;
    alignas(void*) unsigned char zeros[64] = {};
    ThTmoEventSet(reinterpret_cast<ThTmoEvent*>(zeros), 5);
    // The report is captured, so the call comes back here and the test can read its level.
    EXPECT_EQ(reports.last().level, kDAbort);
    reports.clear();
    ThTmoEventWait(reinterpret_cast<ThTmoEvent*>(zeros));
    EXPECT_EQ(reports.last().level, kDAbort);
}

}  // namespace ZB_FILE_LOCAL
