// Tag names behind a lock that only the key handed out by the access opens,
// and the scope holder that takes that access at most once.
#include "IO/LockedTagNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/CapturedReports.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using LockedTagNamesTest = MemoryTest;

constexpr char kWrongKey[] = "Doesn't have correct key to Unlock";

// A thread that takes the lock and gives it straight back.
class Taker {
public:
    explicit Taker(LockedTagNames& locked)
        : m_thread([this, &locked] {
              TagNames* const key = locked.LockedAccess();
              m_took = true;
              locked.UnLock(key);
          }) {}
    ~Taker() { m_thread.join(); }
    Taker(Taker const&) = delete;
    Taker& operator=(Taker const&) = delete;

    bool TookWithin(int ms) const {
        for (int i = 0; i < ms && !m_took; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_took;
    }

private:
    std::atomic<bool> m_took{false};
    std::thread m_thread;
};

constexpr int kHeld = 30;
constexpr int kDeadline = 5000;

TEST_F(LockedTagNamesTest, AWrongKeyKeepsTheLockAndTheRightOneReleasesIt) {
    CapturedReports reports;
    LockedTagNames locked;
    LockedTagNames other;
    TagNames* const key = locked.LockedAccess();
    TagNames* const otherKey = other.LockedAccess();
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key, otherKey);
    for (TagNames* wrong : {static_cast<TagNames*>(nullptr), otherKey}) {
        locked.UnLock(wrong);
        EXPECT_EQ(reports.last().text, kWrongKey);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }
    other.UnLock(otherKey);
    EXPECT_EQ(reports.count(), 2u);
    Taker taker(locked);
    EXPECT_FALSE(taker.TookWithin(kHeld));
    locked.UnLock(key);
    EXPECT_TRUE(taker.TookWithin(kDeadline));
}

TEST_F(LockedTagNamesTest, TheKeyReachesTheNamesTheListFrees) {
    LockedTagNames locked;
    TagNames* const key = locked.LockedAccess();
    ASSERT_EQ(LStrArraySetSize(&key->names, 2), mgNoErr);
    ASSERT_EQ(ZbVariantArraySetSize(&key->attributes, 2), mgNoErr);
    locked.UnLock(key);
    // The second access gives the same names; the list frees them at its end.
    TagNames* const again = locked.LockedAccess();
    EXPECT_EQ(again, key);
    EXPECT_EQ((**again->names).dimSize, 2);
    locked.UnLock(again);
}

TEST_F(LockedTagNamesTest, DisposingEmptyNamesLeavesThemEmpty) {
    TagNames names;
    DisposeTagNames(&names);
    EXPECT_EQ(names.names, nullptr);
    EXPECT_EQ(names.attributes, nullptr);
    ASSERT_EQ(LStrArraySetSize(&names.names, 1), mgNoErr);
    DisposeTagNames(&names);
    EXPECT_EQ(names.names, nullptr);
    DisposeTagNames(nullptr);
}

TEST_F(LockedTagNamesTest, TheHolderAccessesOnceAndUnlocksOnce) {
    CapturedReports reports;
    LockedTagNames locked;
    std::unique_ptr<Taker> taker;
    {
        AutoLockedTagNames holder(&locked);
        TagNames* const key = holder.TempAccess();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(holder.TempAccess(), nullptr);
        EXPECT_EQ(reports.last().text, "Already Locked!!!");
        EXPECT_EQ(reports.last().level, kDWarnInternal);
        taker = std::make_unique<Taker>(locked);
        EXPECT_FALSE(taker->TookWithin(kHeld));
    }
    // The holder's end unlocked once: the lock is free again.
    EXPECT_TRUE(taker->TookWithin(kDeadline));
    EXPECT_EQ(reports.count(), 1u);
}

TEST_F(LockedTagNamesTest, TheHolderGivesTheAccessBackWhenAnExceptionLeaves) {
    LockedTagNames locked;
    EXPECT_THROW(
        {
            AutoLockedTagNames holder(&locked);
            EXPECT_NE(holder.TempAccess(), nullptr);
            throw std::runtime_error("leaves the scope");
        },
        std::runtime_error);
    EXPECT_TRUE(Taker(locked).TookWithin(kDeadline));
}

TEST_F(LockedTagNamesTest, AHolderOfNothingOrNeverUsedOnlyReports) {
    CapturedReports reports;
    {
        AutoLockedTagNames holder(nullptr);
        EXPECT_EQ(holder.TempAccess(), nullptr);
        EXPECT_EQ(holder.TempAccess(), nullptr);
    }
    EXPECT_EQ(reports.count(), 0u);
    LockedTagNames locked;
    { AutoLockedTagNames unused(&locked); }
    EXPECT_EQ(reports.last().text, "Never accessed data!!!");
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_TRUE(Taker(locked).TookWithin(kDeadline));
}

}  // namespace ZB_FILE_LOCAL
