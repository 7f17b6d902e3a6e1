// The occurrence timer: initialisation, one firing after its time, restarts
// that replace the pending firing, cancelling and disposal.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurTimer.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Records the firings of one timer. A timer holds this object's address as a plain number, so the
// object has to outlive the timer; the tests declare it first.
struct Fired {
    std::atomic<int> count{0};
    std::atomic<uint32_t> at{0};
    static void Proc(uintptr_t data) {
        auto* f = reinterpret_cast<Fired*>(data);
        // The time is stored before the count is raised, so a waiter that sees the count above 0
        // reads the time of a firing that has happened.
        f->at.store(MilliSecs());
        f->count.fetch_add(1);
    }
    uintptr_t Data() { return reinterpret_cast<uintptr_t>(this); }
};

// Occurrences are set up and ended around each test, so timers must be local to the test body and
// gone before TearDown.
class OccurTimerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ThInit();
        ASSERT_EQ(InitOccurrences(), mgNoErr);
    }
    void TearDown() override { EndOccurrences(); }
    // Runs this thread's occurrence handlers for the given time.
    static void ProcessFor(std::chrono::milliseconds span) {
        auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            OccurProcessCurrentGroup();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs them until the procedure has fired or a generous bound passes.
    static bool ProcessUntilFired(Fired& f, std::chrono::milliseconds bound) {
        return WaitFor([&f] { return f.count.load() > 0; }, bound, OccurProcessCurrentGroup,
                       std::chrono::milliseconds(2));
    }
};

TEST_F(OccurTimerTest, AnUninitialisedTimerDoesNotStart) {
    OccurTimer timer;
    EXPECT_FALSE(timer.IsAllocated());
    // Without a successful Init, Start returns 68, while Cancel and Dispose are allowed and do
    // nothing visible.
    EXPECT_EQ(timer.Start(1000), 68);
    timer.Cancel();
    EXPECT_EQ(timer.Dispose(), mgNoErr);
}

TEST_F(OccurTimerTest, InitTakesAProcedureOnce) {
    OccurTimer timer;
    EXPECT_EQ(timer.Init(nullptr, 0), mgArgErr);
    EXPECT_FALSE(timer.IsAllocated());
    Fired f;
    EXPECT_EQ(timer.Init(Fired::Proc, f.Data()), mgNoErr);
    EXPECT_TRUE(timer.IsAllocated());
    // A second Init on an allocated timer also succeeds, and one Dispose is still enough to
    // release it.
    EXPECT_EQ(timer.Init(Fired::Proc, f.Data()), mgNoErr);
    EXPECT_EQ(timer.Dispose(), mgNoErr);
    EXPECT_FALSE(timer.IsAllocated());
    EXPECT_EQ(timer.Start(10), 68);
}

TEST_F(OccurTimerTest, ARestartReplacesThePendingFiring) {
    Fired f;
    OccurTimer timer;
    ASSERT_EQ(timer.Init(Fired::Proc, f.Data()), mgNoErr);
    // Read before Start, so the measured span cannot come out shorter than the timer's own.
    uint32_t first = MilliSecs();
    ASSERT_EQ(timer.Start(500), mgNoErr);
    ProcessFor(std::chrono::milliseconds(300));
    EXPECT_EQ(f.count.load(), 0);
    uint32_t second = MilliSecs();
    // Restarted after about 300 ms, the timer is due at about 800 ms. Had the first firing
    // survived, it would come at about 500 ms, only 200 ms after this start, and fail the check on
    // the restarted time.
    ASSERT_EQ(timer.Start(500), mgNoErr);
    ASSERT_TRUE(ProcessUntilFired(f, std::chrono::seconds(10)));
    // Not before the restarted time; about 800 ms after the first start.
    EXPECT_GE(f.at.load() - second, 495u);
    // 300 + 500 ms with 10 ms of slack. Unsigned subtraction stays right even if the millisecond
    // counter wraps between the readings.
    EXPECT_GE(f.at.load() - first, 790u);
    // Waits longer than one full period, so a second firing would be counted.
    ProcessFor(std::chrono::milliseconds(700));
    EXPECT_EQ(f.count.load(), 1);
}

TEST_F(OccurTimerTest, ANegativeTimeOrACancelLeavesTheTimerIdle) {
    Fired f;
    OccurTimer timer;
    ASSERT_EQ(timer.Init(Fired::Proc, f.Data()), mgNoErr);
    EXPECT_EQ(timer.Start(50), mgNoErr);
    // The negative time returns success but also drops the firing pending from the call before;
    // the 200 ms wait would otherwise see it.
    EXPECT_EQ(timer.Start(-1), mgNoErr);
    ProcessFor(std::chrono::milliseconds(200));
    EXPECT_EQ(f.count.load(), 0);
    EXPECT_EQ(timer.Start(50), mgNoErr);
    timer.Cancel();
    ProcessFor(std::chrono::milliseconds(200));
    EXPECT_EQ(f.count.load(), 0);
    // Idle, it starts again and fires once.
    EXPECT_EQ(timer.Start(0), mgNoErr);
    EXPECT_TRUE(ProcessUntilFired(f, std::chrono::seconds(10)));
    ProcessFor(std::chrono::milliseconds(50));
    EXPECT_EQ(f.count.load(), 1);
}

TEST_F(OccurTimerTest, DestructionCancelsAPendingFiring) {
    // Declared outside the block so that it outlives the timer; a firing that was not cancelled
    // would still find it and be counted.
    Fired f;
    {
        OccurTimer timer;
        ASSERT_EQ(timer.Init(Fired::Proc, f.Data()), mgNoErr);
        EXPECT_EQ(timer.Start(20), mgNoErr);
    }
    // Well past the 20 ms the timer was set to.
    ProcessFor(std::chrono::milliseconds(150));
    EXPECT_EQ(f.count.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
