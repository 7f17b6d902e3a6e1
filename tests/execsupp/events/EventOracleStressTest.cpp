// Many threads posting, registering and unregistering, creating and
// destroying queues at once: every queue receives exactly the events
// posted to it while it was registered, and every event is freed.
#include "execsupp/events/EventOracle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "execsupp/events/EventTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace events_test;

// The eight posters make 8 * 1500 = 12000 posts, split evenly over the two registrar queues.
// Nothing takes events out of those two queues, so their final lengths can be compared with the
// number of accepted posts.
constexpr int kPosters = 8;
constexpr int kPostsEach = 1500;
constexpr int kRegistrars = 2;
constexpr int kQueueRounds = 200;
constexpr uint32_t kSource = kUserEventSource;
constexpr uint32_t kType = kUserEventType;
// The reference of registrar i's queue; the queue maker's is past them.
constexpr uint32_t RefOf(int i) {
    // Gives 100 and 101 to the registrars and 102 to the queue maker. The references are distinct
    // and not 0, because an event with reference 0 would reach registrations of other references
    // too and upset the counts.
    return 100 + static_cast<uint32_t>(i);
}

class EventOracleStressTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        ASSERT_EQ(gEventOracle.Init(), mgNoErr);
    }
    void TearDown() override { gEventOracle.Uninit(); }
};

TEST_F(EventOracleStressTest, ReceivedCountsMatchWhatWasPostedWhileRegistered) {
    int32_t queues[kRegistrars] = {};
    // Registered from the start; the registrars take it away and back.
    for (int r = 0; r < kRegistrars; ++r) {
        ASSERT_EQ(gEventOracle.CreateQueueObject(&queues[r], 0, 0), mgNoErr);
        ASSERT_EQ(gEventOracle.RegisterEvent(queues[r], kSource, kType, 0, 0, nullptr, 0, RefOf(r), 0, TDR(), nullptr),
                  mgNoErr);
    }
    std::atomic<int32_t> delivered[kRegistrars] = {};
    std::atomic<bool> posting{true};
    std::atomic<int32_t> makerFaults{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p)
        threads.emplace_back([p, &delivered] {
            for (int n = 0; n < kPostsEach; ++n) {
                // Alternates between the queues: poster 3 starts with queue 1, then 0, then 1
                // again.
                int const target = (p + n) % kRegistrars;
                // A nonzero result means that a queue took the event. Posts that fall between an
                // unregister and the next register are not counted.
                if (gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, RefOf(target), n), 0))
                    delivered[target].fetch_add(1);
            }
        });
    for (int r = 0; r < kRegistrars; ++r)
        threads.emplace_back([r, &queues, &posting] {
            // Each turn ends with the registration back in place. The yields give posters a chance
            // to run in both states.
            while (posting.load()) {
                gEventOracle.UnregisterEvent(queues[r], kSource, kType, 0, nullptr, 0, RefOf(r));
                std::this_thread::yield();
                gEventOracle.RegisterEvent(queues[r], kSource, kType, 0, 0, nullptr, 0, RefOf(r), 0, TDR(), nullptr);
                std::this_thread::yield();
            }
        });
    // Makes queues, posts to them while registered, holds a handler on the
    // front event while destroying them, and checks each queue's count.
    threads.emplace_back([&makerFaults] {
        // No poster uses this reference, so the length of the maker's queue depends on this thread
        // alone.
        uint32_t const ref = RefOf(kRegistrars);
        for (int round = 0; round < kQueueRounds; ++round) {
            int32_t q = 0;
            if (gEventOracle.CreateQueueObject(&q, 0, round) != mgNoErr) {
                makerFaults.fetch_add(1);
                continue;
            }
            gEventOracle.RegisterEvent(q, kSource, kType, 0, 0, nullptr, 0, ref, 0, TDR(), nullptr);
            // Runs through 1, 2, 3, 4 and back to 1, so there is at least one event to be the
            // front.
            int32_t const posts = 1 + round % 4;
            for (int32_t i = 0; i < posts; ++i)
                gEventOracle.DispatchEvent(NewCountedEvent(kSource, kType, ref, i), 0);
            gEventOracle.UnregisterEvent(q, kSource, kType, 0, nullptr, 0, ref);
            if (gEventOracle.QueueLength(q) != posts)
                makerFaults.fetch_add(1);
            // A non-null front counts as a handler at work. The queue is then only marked for
            // destruction, and the matching DecrementHandlers is what frees it.
            bool const handled = gEventOracle.GetFrontEventData(q) != nullptr;
            gEventOracle.DestroyQueueObject(q, 0);
            if (handled)
                gEventOracle.DecrementHandlers(q);
            // This thread is the sole creator of queues by now, so the index cannot have been
            // given out again before the check.
            if (gEventOracle.QueueState(q) != kQueueFree)
                makerFaults.fetch_add(1);
        }
    });

    // Posters end by themselves, but the registrars loop until posting is cleared. The remaining
    // threads, from index 8 on, are the two registrars and the maker.
    for (int p = 0; p < kPosters; ++p)
        threads[static_cast<std::size_t>(p)].join();
    posting.store(false);
    for (std::size_t i = kPosters; i < threads.size(); ++i)
        threads[i].join();

    EXPECT_EQ(makerFaults.load(), 0);
    int32_t total = 0;
    for (int r = 0; r < kRegistrars; ++r) {
        EXPECT_EQ(gEventOracle.QueueLength(queues[r]), delivered[r].load()) << "queue " << r;
        total += delivered[r].load();
    }
    EXPECT_GT(total, 0) << "some posts met a registration";
    // The maker's events went with its queues, and each counted post sits in exactly one queue, so
    // live events equal the total.
    EXPECT_EQ(gLiveEvents.load(), total);
    for (int32_t q : queues)
        gEventOracle.DestroyQueueObject(q, 0);
    EXPECT_EQ(gLiveEvents.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
