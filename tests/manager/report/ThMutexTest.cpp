#include "manager/report/ThMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "manager/report/DebugStream.h"
#include "support/CapturedReports.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// A platform mutex that counts its calls and fails as told.
class FakeMutex final : public PlatformMutex {
public:
    MgErr Acquire() override { ++acquires; return result; }
    MgErr Release() override { ++releases; return result; }
    MgErr Init() override { return result; }
    MgErr Uninit() override { ++uninits; return result; }

    MgErr result = mgNoErr;
    int acquires = 0;
    int releases = 0;
    int uninits = 0;
};

class ThMutexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mgNoErr, ThMutexCreate(&m_mutex, "test")); ASSERT_NE(nullptr, m_mutex); }
    void TearDown() override { ThMutexDestroy(m_mutex); }
    ThMutex m_mutex = nullptr;
};

TEST_F(ThMutexTest, OwnerAcquiresTwiceAndOthersWaitForBothReleases) {
    ThMutexAcquire(m_mutex);
    ThMutexAcquire(m_mutex);
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        ThMutexAcquire(m_mutex);
        acquired.store(true);
        ThMutexRelease(m_mutex);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired.load());
    ThMutexRelease(m_mutex);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired.load()) << "one release of two let another thread in";
    ThMutexRelease(m_mutex);
    EXPECT_TRUE(WaitFor([&] { return acquired.load(); }));
    other.join();
}

TEST_F(ThMutexTest, ExcludesOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    long counter = 0;  // guarded by the mutex alone
    RunOnThreads(kThreads, [&](int) {
        for (int n = 0; n < kRounds; ++n) {
            ThMutexAcquire(m_mutex);
            ++counter;
            ThMutexRelease(m_mutex);
        }
    });
    EXPECT_EQ(kThreads * kRounds, counter);
}

TEST_F(ThMutexTest, ReleaseByANonOwnerIsAFatalReport) {
    CapturedReports reports;
    ThMutexAcquire(m_mutex);
    std::thread([&] { ThMutexRelease(m_mutex); }).join();
    ASSERT_EQ(1u, reports.count());
    EXPECT_EQ(kDAbort, reports.last().level);
    EXPECT_EQ("PlatformMutex release failed", reports.last().text);
    ThMutexRelease(m_mutex);
    EXPECT_EQ(1u, reports.count());
}

TEST(ThMutex, NullMutexIsNoLock) {
    CapturedReports reports;
    ThMutexAcquire(nullptr);
    ThMutexRelease(nullptr);
    ThMutexDestroy(nullptr);
    EXPECT_EQ(0u, reports.count());
}

TEST(ThMutex, CreateNeedsSomewhereToStoreTheMutex) {
    EXPECT_EQ(mgArgErr, ThMutexCreate(nullptr, "test"));
}

TEST(ThMutex, WrongVerifierOnDestroyReportsAndFreesNothing) {
    CapturedReports reports;
    FakeMutex platform;
    ThMutexRec rec{&platform, 0x4D757479};
    ThMutexDestroy(&rec);  // a stack record: freeing it would be caught
    ASSERT_EQ(1u, reports.count());
    EXPECT_EQ(kDWarn, reports.last().level);
    EXPECT_EQ("bad mutex verifier in ThMutexDestroy", reports.last().text);
    EXPECT_EQ("manager/ThMutex", reports.last().file);
    EXPECT_EQ(0, platform.uninits);
    EXPECT_EQ(&platform, rec.platform);
    EXPECT_EQ(0x4D757479u, rec.verifier);
}

TEST(ThMutex, WrongVerifierOnAcquireOrReleaseIsFatalAndDoesNothing) {
    struct Case {
        char const* text;
        void (*op)(ThMutex);
    };
    Case const cases[] = {
        {"bad mutex verifier in ThMutexAcquire", ThMutexAcquire},
        {"bad mutex verifier in ThMutexRelease", ThMutexRelease},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        FakeMutex platform;
        ThMutexRec rec{&platform, 0};
        c.op(&rec);
        ASSERT_EQ(1u, reports.count()) << c.text;
        EXPECT_EQ(kDAbort, reports.last().level);
        EXPECT_EQ(c.text, reports.last().text);
        EXPECT_EQ(0, platform.acquires + platform.releases);
    }
}

TEST(ThMutex, FailingPlatformMutexIsFatal) {
    struct Case {
        char const* text;
        void (*op)(ThMutex);
    };
    Case const cases[] = {
        {"PlatformMutex acquire failed", ThMutexAcquire},
        {"PlatformMutex release failed", ThMutexRelease},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        FakeMutex platform;
        platform.result = bogusError;
        ThMutexRec rec{&platform, kThMutexVerifier};
        c.op(&rec);
        ASSERT_EQ(1u, reports.count()) << c.text;
        EXPECT_EQ(kDAbort, reports.last().level);
        EXPECT_EQ(c.text, reports.last().text);
    }
}

TEST(ThMutex, FailingUninitIsReportedAndTheRecordStillFreed) {
    CapturedReports reports;
    auto* platform = new FakeMutex;
    platform->result = bogusError;
    ThMutexDestroy(new ThMutexRec{platform, kThMutexVerifier});
    ASSERT_EQ(1u, reports.count());
    EXPECT_EQ(kDWarn, reports.last().level);
    EXPECT_EQ("DestroyPlatformMutex failed", reports.last().text);
}

TEST(ThMutex, DestroyingAMutexItsOwnerHoldsSucceeds) {
    CapturedReports reports;
    ThMutex m = nullptr;
    ASSERT_EQ(mgNoErr, ThMutexCreate(&m, "held"));
    ThMutexAcquire(m);
    ThMutexAcquire(m);
    ThMutexDestroy(m);
    EXPECT_EQ(0u, reports.count());
}

TEST(PlatformMutexVxWorks, UninitWhileAnotherThreadHoldsItFailsAndKeepsIt) {
    PlatformMutexVxWorks mutex;
    ASSERT_EQ(mgNoErr, mutex.Init());
    std::atomic<int> step{0};
    std::thread owner([&] {
        mutex.Acquire();
        step.store(1);
        while (step.load() != 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex.Release();
    });
    ASSERT_TRUE(WaitFor([&] { return step.load() == 1; }));
    EXPECT_EQ(bogusError, mutex.Uninit());
    step.store(2);
    owner.join();
    EXPECT_EQ(mgNoErr, mutex.Uninit());
}

struct TrackerLog {
    std::vector<intptr_t> created, released;
    std::string file;
    long line = 0;
    long size = 0;
};

TEST(ThMutex, InstalledTrackerIsToldOfEachMutex) {
    TrackerLog log;
    ThAllocTrackerHook hook{
        &log,
        [](void* t, intptr_t item, long size, char const* file, long line) {
            auto* l = static_cast<TrackerLog*>(t);
            l->created.push_back(item);
            l->size = size;
            l->file = file;
            l->line = line;
        },
        [](void* t, intptr_t item) { static_cast<TrackerLog*>(t)->released.push_back(item); }};
    ThMutexSetAllocTracker(&hook);
    ThMutex m = nullptr;
    ASSERT_EQ(mgNoErr, ThMutexCreate(&m, "tracked"));
    intptr_t item = reinterpret_cast<intptr_t>(m);
    ThMutexDestroy(m);
    // One for the whole process, which cannot leak, is not told of.
    ThMutex const forProcess = ThMutexCreateForProcess("process");
    ASSERT_NE(forProcess, nullptr);
    ThMutexAcquire(forProcess);
    ThMutexRelease(forProcess);
    ThMutexSetAllocTracker(nullptr);
    ThMutexDestroy(forProcess);
    ThMutex untracked = nullptr;
    ASSERT_EQ(mgNoErr, ThMutexCreate(&untracked, "untracked"));
    ThMutexDestroy(untracked);

    EXPECT_EQ(std::vector<intptr_t>{item}, log.created);
    EXPECT_EQ(std::vector<intptr_t>{item}, log.released);
    EXPECT_EQ("manager/ThMutex", log.file);
    EXPECT_GT(log.line, 0);
    EXPECT_EQ(static_cast<long>(sizeof(ThMutexRec)), log.size);
}

TEST(PlatformMutexVxWorks, ReleaseByANonOwnerFails) {
    PlatformMutexVxWorks mutex;
    ASSERT_EQ(mgNoErr, mutex.Init());
    EXPECT_EQ(bogusError, mutex.Release());
    ASSERT_EQ(mgNoErr, mutex.Acquire());
    MgErr other = mgNoErr;
    std::thread([&] { other = mutex.Release(); }).join();
    EXPECT_EQ(bogusError, other);
    EXPECT_EQ(mgNoErr, mutex.Release());
    EXPECT_EQ(mgNoErr, mutex.Uninit());
    EXPECT_EQ(mgNoErr, mutex.Uninit());
}

TEST(ThMutexDeathTest, WrongVerifierAbortsWithoutAReportHandler) {
    FakeMutex platform;
    ThMutexRec rec{&platform, 0};
    EXPECT_DEATH(
        {
            SetDebugStreamHandler(nullptr);
            ThMutexAcquire(&rec);
        },
        "bad mutex verifier in ThMutexAcquire");
}

}  // namespace ZB_FILE_LOCAL
