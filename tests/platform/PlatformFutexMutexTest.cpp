// The lock word behind mutex semaphores, with and without priority
// inheritance: contended takes, waits that outlast the spinning, time-outs.
#include "platform/PlatformFutexMutex.h"
#include "support/TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace ZB_FILE_LOCAL {

using Result = PlatformFutexMutex::Result;

// The parameter says whether the lock is built with priority inheritance; each test runs once for
// either kind.
class PlatformFutexMutexTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A skip here also keeps the test body from running, so the lock that was never made isn't
        // touched.
        if (GetParam() && !PlatformFutexMutex::HostInheritsPriority())
            GTEST_SKIP() << "the host lends no priorities through lock words";
        m_lock = std::make_unique<PlatformFutexMutex>(GetParam());
    }

    // Tries without waiting first, then waits with -1, which sets no time limit.
    void Take() { ASSERT_TRUE(m_lock->TryLock() || m_lock->LockWaiting(-1) == Result::kOk); }

    std::unique_ptr<PlatformFutexMutex> m_lock;
};

// Long enough for a waiter to give up spinning and sleep.
constexpr auto kHold = std::chrono::milliseconds(30);

TEST_P(PlatformFutexMutexTest, ContendedTakesExcludeEachOther) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 1000;
    int counter = 0;  // guarded by the lock alone
    RunOnThreads(kThreads, [&](int i) {
        for (int n = 0; n < kRounds; ++n) {
            // Adding the thread's number shifts the double takes, so the threads don't all nest in
            // the same rounds.
            bool const twice = (n + i) % 7 == 0;
            Take();
            if (twice)
                Take();  // and again, as owner
            // Reading and writing are kept apart on purpose: if two threads were ever inside
            // together, one addition would be lost and the total would fall short of 8000.
            int const seen = counter;
            // Now and then the others wait long enough to sleep.
            if (n % 500 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            counter = seen + 1;
            if (twice) {
                EXPECT_TRUE(m_lock->Unlock());
            }
            EXPECT_TRUE(m_lock->Unlock());
        }
    });
    EXPECT_EQ(kThreads * kRounds, counter);
    EXPECT_FALSE(m_lock->HeldByCaller());
    EXPECT_FALSE(m_lock->HeldByOther());
}

TEST_P(PlatformFutexMutexTest, SleepingWaiterGetsTheLockOnTheLastGive) {
    // Two takes by one thread need two gives before anyone else gets in.
    Take();
    Take();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        Take();
        got.store(true);
        EXPECT_TRUE(m_lock->Unlock());
    });
    std::this_thread::sleep_for(kHold);
    EXPECT_FALSE(got.load());
    // The first give only undoes the inner take, so the waiter must still be without the lock
    // after another pause.
    EXPECT_TRUE(m_lock->Unlock());
    std::this_thread::sleep_for(kHold);
    EXPECT_FALSE(got.load());
    EXPECT_TRUE(m_lock->Unlock());
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_FALSE(m_lock->HeldByOther());
}

TEST_P(PlatformFutexMutexTest, TimedWaitRunsOutAndLeavesTheLockUsable) {
    Take();
    // Ownership goes by thread, so a second thread is needed: the owner's own try would simply
    // nest.
    std::thread([&] {
        EXPECT_FALSE(m_lock->TryLock());
        EXPECT_TRUE(m_lock->HeldByOther());
        auto const start = std::chrono::steady_clock::now();
        EXPECT_EQ(Result::kTimedOut, m_lock->LockWaiting(std::chrono::nanoseconds(kHold).count()));
        EXPECT_GE(std::chrono::steady_clock::now() - start, kHold);
        // Running out of time gives no ownership, so this thread has nothing to give back.
        EXPECT_FALSE(m_lock->Unlock());
    }).join();
    // The waiter that gave up may have left its mark on the word: the give still works.
    EXPECT_TRUE(m_lock->Unlock());
    EXPECT_FALSE(m_lock->HeldByCaller());
    // A fresh thread proves that the lock is really free, since the former owner could also take a
    // lock it still held.
    std::thread([&] {
        EXPECT_TRUE(m_lock->TryLock());
        EXPECT_TRUE(m_lock->Unlock());
    }).join();
}

TEST_P(PlatformFutexMutexTest, OnlyTheOwnerGives) {
    // A lock that nobody holds can't be given either.
    EXPECT_FALSE(m_lock->Unlock());
    Take();
    Take();
    std::thread([&] {
        EXPECT_FALSE(m_lock->Unlock());
        EXPECT_FALSE(m_lock->HeldByCaller());
    }).join();
    EXPECT_TRUE(m_lock->Unlock());
    EXPECT_TRUE(m_lock->HeldByCaller());
    EXPECT_TRUE(m_lock->Unlock());
    EXPECT_FALSE(m_lock->Unlock());
}

INSTANTIATE_TEST_SUITE_P(InheritingOrNot, PlatformFutexMutexTest, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                             // Turns the parameter into a readable suffix for the test's name.
                             return info.param ? "Inheriting" : "Sleeping";
                         });

}  // namespace ZB_FILE_LOCAL
