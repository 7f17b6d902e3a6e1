/*
 * Checks binary and mutex semaphores by their status and by the error number that each refusal
 * leaves. The fixtures create a semaphore before each test and require its deletion to succeed
 * afterwards, so a test must not leave a mutex held by another thread. Questions about ownership
 * need a second thread, which TakeElsewhere or a local thread supplies. Threads are joined before
 * the results they wrote to plain variables are read.
 */
#include "platform/PlatformSemaphores.h"
#include "support/TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace ZB_FILE_LOCAL {

// Stops the build if the constants change so that their combination is no longer 9.
static_assert((SEM_Q_PRIORITY | SEM_INVERSION_SAFE) == 9, "the mutex options of the engine");

// Runs a take on another thread and gives back its status and error number.
struct TakeResult {
    STATUS status;
    int32_t error;
};

// The error number is cleared and read on the thread that makes the call. A successful take is
// given back there too, since only the owner can give a mutex and the thread is about to end. The
// join makes it fine to capture r by reference.
TakeResult TakeElsewhere(SEM_ID sem, int32_t ticks) {
    TakeResult r{};
    std::thread([&] {
        errnoSet(0);
        r.status = semTake(sem, ticks);
        r.error = errnoGet();
        if (r.status == OK)
            semGive(sem);
    }).join();
    return r;
}

class BinarySemaphore : public ::testing::Test {
protected:
    void SetUp() override { m_sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY); ASSERT_NE(nullptr, m_sem); }
    void TearDown() override { EXPECT_EQ(OK, semDelete(m_sem)); }
    SEM_ID m_sem = nullptr;
};

TEST_F(BinarySemaphore, GivesDoNotAccumulate) {
    ASSERT_EQ(OK, semGive(m_sem));
    // A give to a full semaphore succeeds but adds nothing: after two gives, one take succeeds and
    // the next times out.
    ASSERT_EQ(OK, semGive(m_sem));
    EXPECT_EQ(OK, semTake(m_sem, 20));
    errnoSet(0);
    EXPECT_EQ(ERROR, semTake(m_sem, 20));
    EXPECT_EQ(S_objLib_OBJ_TIMEOUT, errnoGet());
}

TEST_F(BinarySemaphore, NoWaitPolls) {
    errnoSet(0);
    EXPECT_EQ(ERROR, semTake(m_sem, NO_WAIT));
    // A poll that fails reports unavailable; only a take that waited reports a timeout.
    EXPECT_EQ(S_objLib_OBJ_UNAVAILABLE, errnoGet());
    ASSERT_EQ(OK, semGive(m_sem));
    EXPECT_EQ(OK, semTake(m_sem, NO_WAIT));
    EXPECT_EQ(ERROR, semTake(m_sem, NO_WAIT));
}

TEST_F(BinarySemaphore, GiveWakesABlockedWaiter) {
    // Starts at a value other than OK, so OK at the end must come from the waiter.
    std::atomic<int> status{1};
    std::thread waiter([&] { status.store(semTake(m_sem, WAIT_FOREVER)); });
    // This may run before the waiter blocks; the semaphore then stays full and the take succeeds
    // at once, so the test needs no delay.
    ASSERT_EQ(OK, semGive(m_sem));
    waiter.join();
    EXPECT_EQ(OK, status.load());
}

TEST_F(BinarySemaphore, EachGiveReleasesOneOfTwoWaiters) {
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (semTake(m_sem, WAIT_FOREVER) == OK)
                ++woken;
        });
    ASSERT_EQ(OK, semGive(m_sem));
    ASSERT_TRUE(WaitFor([&] { return woken.load() == 1; }));
    // Allows 50 ms for a second waiter, woken by mistake, to raise the count to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, woken.load());
    ASSERT_EQ(OK, semGive(m_sem));
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(2, woken.load());
}

TEST(BinarySemaphoreCreation, FullSemaphoreIsTakenOnce) {
    SEM_ID sem = semBCreate(SEM_Q_PRIORITY, SEM_FULL);
    ASSERT_NE(nullptr, sem);
    EXPECT_EQ(OK, semTake(sem, NO_WAIT));
    EXPECT_EQ(ERROR, semTake(sem, NO_WAIT));
    EXPECT_EQ(OK, semDelete(sem));
}

class MutexSemaphore : public ::testing::Test {
protected:
    void SetUp() override { m_sem = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE); ASSERT_NE(nullptr, m_sem); }
    void TearDown() override { EXPECT_EQ(OK, semDelete(m_sem)); }
    SEM_ID m_sem = nullptr;
};

TEST_F(MutexSemaphore, OwnerTakesAgainAndGivesAsOften) {
    ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
    ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
    // Taken twice, the mutex needs two gives; after the first one another thread is still refused.
    TakeResult r = TakeElsewhere(m_sem, NO_WAIT);
    EXPECT_EQ(ERROR, r.status);
    EXPECT_EQ(S_objLib_OBJ_UNAVAILABLE, r.error);
    ASSERT_EQ(OK, semGive(m_sem));
    EXPECT_EQ(ERROR, TakeElsewhere(m_sem, NO_WAIT).status);
    ASSERT_EQ(OK, semGive(m_sem));
    EXPECT_EQ(OK, TakeElsewhere(m_sem, NO_WAIT).status);
}

TEST_F(MutexSemaphore, TimedTakeOfAHeldMutexTimesOut) {
    ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
    TakeResult r = TakeElsewhere(m_sem, 20);
    EXPECT_EQ(ERROR, r.status);
    EXPECT_EQ(S_objLib_OBJ_TIMEOUT, r.error);
    ASSERT_EQ(OK, semGive(m_sem));
    r = TakeElsewhere(m_sem, 20);
    EXPECT_EQ(OK, r.status) << std::hex << r.error;
}

TEST_F(MutexSemaphore, OnlyTheOwnerGives) {
    errnoSet(0);
    // Nobody holds the mutex here, so even its creator may not give it.
    EXPECT_EQ(ERROR, semGive(m_sem));
    EXPECT_EQ(S_semLib_INVALID_OPERATION, errnoGet());
    ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
    TakeResult r{};
    std::thread([&] {
        errnoSet(0);
        r.status = semGive(m_sem);
        r.error = errnoGet();
    }).join();
    EXPECT_EQ(ERROR, r.status);
    EXPECT_EQ(S_semLib_INVALID_OPERATION, r.error);
    // Succeeds only if the refused give from the other thread left the ownership as it was.
    EXPECT_EQ(OK, semGive(m_sem));
    // The one take has been given back, so this thread is no longer the owner.
    EXPECT_EQ(ERROR, semGive(m_sem));
}

// The inline take and give do only the uncontended first take and last give
// and leave the rest to semTake and semGive, even on a thread new to locks.
TEST_F(MutexSemaphore, TheInlineTakeAndGiveDoOnlyTheFirstTakeAndTheLastGive) {
    std::thread([&] {
        EXPECT_FALSE(semMTakeFree(m_sem));  // this thread has no id yet
        // The full take also makes the thread known to the locks, which lets the inline calls work
        // for it further down.
        ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
        EXPECT_FALSE(semMTakeFree(m_sem));  // a take again
        ASSERT_EQ(OK, semTake(m_sem, WAIT_FOREVER));
        EXPECT_FALSE(semMGiveFree(m_sem));  // not the last give
        ASSERT_EQ(OK, semGive(m_sem));
        // One of the two takes has been given back, so this is the last give and the inline path
        // may do it.
        EXPECT_TRUE(semMGiveFree(m_sem));
        EXPECT_FALSE(semMGiveFree(m_sem));  // nothing held
        EXPECT_TRUE(semMTakeFree(m_sem));
        EXPECT_EQ(ERROR, TakeElsewhere(m_sem, NO_WAIT).status);
        std::thread([&] { EXPECT_FALSE(semMGiveFree(m_sem)); }).join();  // not the owner
        // A take made inline can be given back by semGive, so both paths must keep the same owner
        // and count.
        EXPECT_EQ(OK, semGive(m_sem));
    }).join();
    EXPECT_EQ(OK, TakeElsewhere(m_sem, NO_WAIT).status);
    EXPECT_FALSE(semMTakeFree(nullptr));
    EXPECT_FALSE(semMGiveFree(nullptr));
}

TEST_F(MutexSemaphore, ExcludesOtherTasks) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    int counter = 0;  // guarded by the semaphore alone
    RunOnThreads(kThreads, [&](int) {
        for (int n = 0; n < kRounds; ++n) {
            // The nested take checks that the inner give does not release the mutex under
            // contention. If it did, or if two threads got in at once, increments of the plain int
            // could be lost and the total would miss 4 * 2000 = 8000.
            semTake(m_sem, WAIT_FOREVER);
            semTake(m_sem, WAIT_FOREVER);
            ++counter;
            semGive(m_sem);
            semGive(m_sem);
        }
    });
    EXPECT_EQ(kThreads * kRounds, counter);
}

TEST(MutexSemaphoreDelete, HeldByTheCallerIsReleasedAndDeleted) {
    SEM_ID sem = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
    ASSERT_NE(nullptr, sem);
    ASSERT_EQ(OK, semTake(sem, WAIT_FOREVER));
    ASSERT_EQ(OK, semTake(sem, WAIT_FOREVER));
    // The caller still holds two takes; deletion succeeds without any give before it.
    EXPECT_EQ(OK, semDelete(sem));
}

TEST(MutexSemaphoreDelete, HeldByAnotherTaskIsLeftAlone) {
    SEM_ID sem = semMCreate(SEM_Q_PRIORITY);
    ASSERT_NE(nullptr, sem);
    // Steps the two threads: 1 means the owner holds the mutex, 2 lets it give the mutex back.
    std::atomic<int> step{0};
    std::thread owner([&] {
        semTake(sem, WAIT_FOREVER);
        step.store(1);
        while (step.load() != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        semGive(sem);
    });
    ASSERT_TRUE(WaitFor([&] { return step.load() == 1; }));
    errnoSet(0);
    EXPECT_EQ(ERROR, semDelete(sem));
    EXPECT_EQ(S_objLib_OBJ_UNAVAILABLE, errnoGet());
    step.store(2);
    owner.join();
    // The refused deletion left the semaphore intact, so it can be deleted once the owner has let
    // go.
    EXPECT_EQ(OK, semDelete(sem));
}

TEST(SemaphoreArguments, BadOptionsAndNullSemaphoresAreRefused) {
    struct Case {
        char const* what;
        std::function<SEM_ID()> create;
    };
    // Each entry breaks one rule of creation and must give null with the same error number; what
    // names the entry in a failure message.
    Case const cases[] = {
        {"inversion safety without priority queueing", [] { return semMCreate(SEM_INVERSION_SAFE); }},
        {"unknown mutex option", [] { return semMCreate(0x100); }},
        {"inversion safety on a binary semaphore", [] { return semBCreate(SEM_INVERSION_SAFE, SEM_EMPTY); }},
        {"binary state 2", [] { return semBCreate(SEM_Q_FIFO, 2); }},
    };
    for (Case const& c : cases) {
        errnoSet(0);
        EXPECT_EQ(nullptr, c.create()) << c.what;
        EXPECT_EQ(S_semLib_INVALID_OPTION, errnoGet()) << c.what;
    }
    // The unary plus turns each lambda into a plain function pointer, so the braced list has a
    // single element type.
    for (auto op : {+[] { return semTake(nullptr, NO_WAIT); }, +[] { return semGive(nullptr); },
                    +[] { return semDelete(nullptr); }}) {
        errnoSet(0);
        EXPECT_EQ(ERROR, op());
        EXPECT_EQ(S_objLib_OBJ_ID_ERROR, errnoGet());
    }
}

TEST(SemaphoreArguments, PlainMutexOptionsAreAccepted) {
    // Inversion safety appears only together with priority queueing, since semMCreate refuses it
    // alone.
    for (int32_t options : {SEM_Q_FIFO, SEM_Q_PRIORITY, SEM_Q_PRIORITY | SEM_DELETE_SAFE | SEM_INVERSION_SAFE}) {
        SEM_ID sem = semMCreate(options);
        ASSERT_NE(nullptr, sem) << options;
        EXPECT_EQ(OK, semTake(sem, NO_WAIT));
        EXPECT_EQ(OK, semGive(sem));
        EXPECT_EQ(OK, semDelete(sem));
    }
}

}  // namespace ZB_FILE_LOCAL
