#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/TestThreads.h"
#include "typedesc/core/refcount/Dictionary.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

using TDDictionary = Dictionary<TDImpPtr, TDImp>;

// Counts its deletions.
class CountedImp : public TestInt32Imp {
public:
    explicit CountedImp(std::atomic<int>* deleted) : m_deleted(deleted) {}
    ~CountedImp() override { m_deleted->fetch_add(1); }
    TDImpPtr NewInstance() const override { return new CountedImp(m_deleted); }

private:
    std::atomic<int>* m_deleted;
};

constexpr int kThreads = 8;

// Eight threads copy and drop holders of the object and find it in the
// dictionary, all at once, until it is hot (bounded); then each waits for
// release before it ends, holding no holder.
class HotObject : public ::testing::Test {
protected:
    void MakeHotOnThreads(TDDictionary& dict, TDImpPtr const& held) {
        for (int t = 0; t < kThreads; ++t) {
            m_threads.emplace_back([&] {
                m_ready.fetch_add(1);
                while (m_ready.load() < kThreads)
                    std::this_thread::yield();
                for (int round = 0; round < 200 && !held->IsHot(); ++round) {
                    for (int i = 0; i < 1000; ++i) {
                        TDImpPtr copy = held;
                        TDImpPtr const found = dict.Find(*held);
                        EXPECT_EQ(found, held);
                    }
                }
                // Counts on a hot object: taken here, given back elsewhere.
                for (int i = 0; i < 300; ++i) {
                    TDImpPtr copy = held;
                    m_handed.push_back(copy);
                }
                m_done.fetch_add(1);
                while (!m_release.load())
                    std::this_thread::yield();
            });
        }
        ASSERT_TRUE(WaitFor([this] { return m_done.load() == kThreads; }));
    }
    void TearDown() override {
        m_release.store(true);
        for (std::thread& t : m_threads)
            t.join();
    }
    // Holders made on the threads; the test's thread drops them.
    struct Handed {
        std::atomic_flag lock = ATOMIC_FLAG_INIT;
        std::vector<TDImpPtr> holders;
        void push_back(TDImpPtr const& p) {
            while (lock.test_and_set())
                std::this_thread::yield();
            holders.push_back(p);
            lock.clear();
        }
    } m_handed;

    std::vector<std::thread> m_threads;
    std::atomic<int> m_ready{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_release{false};
};

TEST_F(HotObject, ItsCountIsExactAgainOnceAPurgeGivesTheSparesBack) {
    std::atomic<int> deleted{0};
    TDDictionary dict;
    TDImpPtr held(new CountedImp(&deleted));
    ASSERT_EQ(dict.Add(held), mgNoErr);
    MakeHotOnThreads(dict, held);
    ASSERT_TRUE(held->IsHot());
    // The holder, the dictionary's and those handed over; not the spares.
    EXPECT_EQ(RefCount(held), 2u + kThreads * 300);
    m_handed.holders.clear();
    EXPECT_EQ(RefCount(held), 2u);
    // The threads still live and keep spares; the purge takes them back.
    dict.Purge();
    EXPECT_EQ(dict.Size(), 1);
    EXPECT_EQ(RefCount(held), 2u);
    EXPECT_EQ(deleted.load(), 0);
    held = nullptr;
    dict.Purge();
    EXPECT_EQ(dict.Size(), 0);
    EXPECT_EQ(deleted.load(), 1);
}

TEST_F(HotObject, IsNotFoundOnceClaimedAndIsFreedOnce) {
    std::atomic<int> deleted{0};
    TDDictionary dict;
    TDImpPtr held(new CountedImp(&deleted));
    ASSERT_EQ(dict.Add(held), mgNoErr);
    std::atomic<int> fakeDeleted{0};
    CountedImp const key(&fakeDeleted);
    MakeHotOnThreads(dict, held);
    ASSERT_TRUE(held->IsHot());
    m_handed.holders.clear();
    held = nullptr;
    // Only the dictionary and the threads' spares keep it now.
    dict.Purge();
    EXPECT_FALSE(dict.Find(key));
    EXPECT_EQ(dict.Size(), 0);
    EXPECT_EQ(deleted.load(), 1);
}

// Threads that end give their spares back: the last holder's release then
// deletes an object no dictionary holds any more.
TEST(SpareCountsTest, EndingThreadsGiveTheirSparesBack) {
    std::atomic<int> deleted{0};
    TDImpPtr held;
    {
        TDDictionary dict;
        held = new CountedImp(&deleted);
        ASSERT_EQ(dict.Add(held), mgNoErr);
        for (int attempt = 0; attempt < 50 && !held->IsHot(); ++attempt) {
            RunOnThreads(kThreads, [&](int) {
                for (int i = 0; i < 20000; ++i) {
                    TDImpPtr const copy = held;
                    EXPECT_EQ(copy, held);
                }
            });
        }
        ASSERT_TRUE(held->IsHot());
        EXPECT_EQ(RefCount(held), 2u);
    }
    EXPECT_EQ(RefCount(held), 1u);
    EXPECT_EQ(deleted.load(), 0);
    held = nullptr;
    EXPECT_EQ(deleted.load(), 1);
}

}  // namespace ZB_FILE_LOCAL
