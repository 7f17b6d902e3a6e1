// The lock-rank checker: locks taken in rank order pass, a lock of a lower
// rank taken under a higher one is reported, and a held lock may be taken
// again.
#include <gtest/gtest.h>

#include <vector>

#include "exec/sched/LockRank.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class LockRankTest : public testing::Test {
protected:
    void SetUp() override {
        for (ThMutex& m : m_locks)
            ASSERT_EQ(ThMutexCreate(&m, "rank test"), mgNoErr);
    }
    void TearDown() override {
        for (ThMutex m : m_locks)
            ThMutexDestroy(m);
    }
    ThMutex m_locks[3] = {};
    CapturedReports m_reports;
};

TEST_F(LockRankTest, TheDocumentedOrderPasses) {
    int32_t const before = LockRankFaults();
    {
        RankedLock record(m_locks[0], LockRank::kRelaunchRecord);
        RankedLock unit(m_locks[1], LockRank::kMechUnit);
        RankedLock list(m_locks[2], LockRank::kWaitNodeList);
        // The owner's record again, as the woken record of its own list.
        RankedLock again(m_locks[0], LockRank::kWokenRecord);
    }
    // Two units side by side, as a wait on several takes them.
    {
        RankedLock a(m_locks[1], LockRank::kMechUnit);
        RankedLock b(m_locks[2], LockRank::kMechUnit);
    }
    EXPECT_EQ(LockRankFaults(), before);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(LockRankTest, ALowerRankUnderAHigherOneIsReported) {
    int32_t const before = LockRankFaults();
    {
        RankedLock woken(m_locks[0], LockRank::kWokenRecord);
        RankedLock unit(m_locks[1], LockRank::kMechUnit);
    }
    EXPECT_EQ(LockRankFaults(), before + 1);
    EXPECT_TRUE(m_reports.contains("lock order: rank 30 taken while holding rank 70"));
    // Released in any order, the stack is clean again.
    RankedAcquire(m_locks[0], LockRank::kMechNameMap);
    RankedAcquire(m_locks[1], LockRank::kMechUnit);
    RankedRelease(m_locks[0]);
    RankedAcquire(m_locks[2], LockRank::kMechUnitJar);
    RankedRelease(m_locks[2]);
    RankedRelease(m_locks[1]);
    EXPECT_EQ(LockRankFaults(), before + 1);
}

TEST_F(LockRankTest, DeferredProceduresRunInOrderOnceTheLastLockGoes) {
    std::vector<int> ran;
    struct Call {
        std::vector<int>* ran;
        int n;
    };
    std::vector<Call> calls;
    for (int i = 0; i < 40; ++i)  // more than the stack keeps in place
        calls.push_back(Call{&ran, i});
    auto const note = [](void* c) {
        auto* const call = static_cast<Call*>(c);
        call->ran->push_back(call->n);
    };
    {
        RankedLock outer(m_locks[0], LockRank::kRelaunchRecord);
        {
            RankedLock inner(m_locks[1], LockRank::kMechUnit);
            for (Call& c : calls)
                RunWithoutRankedLocks(note, &c);
        }
        EXPECT_TRUE(ran.empty());
    }
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(i);
    EXPECT_EQ(ran, expected);
    // Without a lock held it runs at once.
    Call now{&ran, 99};
    RunWithoutRankedLocks(note, &now);
    EXPECT_EQ(ran.back(), 99);
}

TEST_F(LockRankTest, ANullLockIsNothingToTakeOrCheck) {
    int32_t const before = LockRankFaults();
    {
        RankedLock woken(m_locks[0], LockRank::kWokenRecord);
        RankedLock none(nullptr, LockRank::kRelaunchRecord);
    }
    EXPECT_EQ(LockRankFaults(), before);
    // Nothing left counted as held: a deferred call runs at once.
    bool ran = false;
    RunWithoutRankedLocks([](void* flag) { *static_cast<bool*>(flag) = true; }, &ran);
    EXPECT_TRUE(ran);
}

}  // namespace ZB_FILE_LOCAL
