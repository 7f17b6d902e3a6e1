// Many threads on user events at once: posters, registrars toggling their
// queues' registrations, and a thread creating and destroying user events
// and queues while the posters still post to them. Every queue receives
// exactly the events posted while it was registered, and every copy is
// freed. The posters start once each registrar holds its first
// registration, which stays until a post has counted for it, and the
// registrars toggle for as long as posters run.
#include "execsupp/events/UserEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "execsupp/events/UserEventTestSupport.h"
#include "manager/threads/ThreadManager.h"
#include "support/LiveHandles.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using namespace user_events_test;

constexpr int kPosters = 8;
constexpr int kPostsEach = 1500;
constexpr int kRegistrars = 2;
constexpr int kToggles = 400;
constexpr int kMakerRounds = 150;
constexpr int kUserEvents = 4;
// Bound of a wait for the other threads; only a hung engine reaches it.
constexpr std::chrono::seconds kPatience{120};

// A counted user event: posts to it hold the lock shared, a registration
// change holds it alone, so "registered at the post" is well defined.
struct Counted {
    MagicCookie_t refnum = 0;
    std::shared_mutex lock;
    bool registered[kRegistrars] = {};
};

using UserEventStressTest = UserEventsTest;

TEST_F(UserEventStressTest, EachQueueReceivesWhatWasPostedWhileItWasRegistered) {
    LiveHandles const live;
    Counted counted[kUserEvents];
    for (Counted& c : counted)
        ASSERT_NE(c.refnum = Create(m_a), 0u);
    int32_t queues[kRegistrars] = {};
    for (int32_t& q : queues)
        ASSERT_EQ(gEventOracle.CreateQueueObject(&q, 0, 0), mgNoErr);
    std::atomic<int32_t> expected[kRegistrars] = {};
    std::atomic<int32_t> received[kRegistrars] = {};
    std::atomic<MagicCookie_t> transient{0};
    std::atomic<int32_t> faults{0};
    std::atomic<int> firstRegistrations{0};
    std::atomic<int> postersRunning{kPosters};

    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p)
        threads.emplace_back([&, p] {
            // Even posters are compiled code of VI A (each on an element of its
            // own), odd ones external code.
            std::unique_ptr<AdoptedThread> adopted;
            std::unique_ptr<RunningElement> running;
            if (p % 2 == 0) {
                adopted = std::make_unique<AdoptedThread>();
                running = std::make_unique<RunningElement>(m_a.Clone(static_cast<size_t>(p / 2)));
            }
            LStrHolder const held = HeldLStr("poster " + std::to_string(p));
            LStrHandle h = held.get();
            auto post = [&](MagicCookie_t refnum) {
                return p % 2 == 0 ? UserEventPost(refnum, m_a.Map(), kStringEntry, &h) : PostZBUserEvent(refnum, &h);
            };
            if (!WaitFor([&] { return firstRegistrations.load() == kRegistrars; }, kPatience))
                faults.fetch_add(1);
            for (int n = 0; n < kPostsEach; ++n) {
                if (n % 8 == 0) {
                    MgErr const err = post(transient.load());
                    if (err != mgNoErr && err != mgArgErr)
                        faults.fetch_add(1);
                }
                Counted& c = counted[(p + n) % kUserEvents];
                std::shared_lock<std::shared_mutex> const lock(c.lock);
                if (post(c.refnum) != mgNoErr) {
                    faults.fetch_add(1);
                    continue;
                }
                for (int i = 0; i < kRegistrars; ++i)
                    if (c.registered[i])
                        expected[i].fetch_add(1);
            }
            postersRunning.fetch_sub(1);
        });
    auto drain = [&](int i) {
        while (gEventOracle.GetFrontEventData(queues[i])) {
            gEventOracle.DecrementHandlers(queues[i]);
            received[i].fetch_add(1);
        }
    };
    for (int i = 0; i < kRegistrars; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < kToggles || postersRunning.load() > 0; ++n) {
                Counted& c = counted[(n * 3 + i) % kUserEvents];
                {
                    std::unique_lock<std::shared_mutex> const lock(c.lock);
                    MgErr const err = c.registered[i] ? Unregister(queues[i], c.refnum) : Register(queues[i], c.refnum);
                    if (err)
                        faults.fetch_add(1);
                    c.registered[i] = !c.registered[i];
                }
                if (n == 0) {
                    firstRegistrations.fetch_add(1);
                    if (!WaitFor([&] { return expected[i].load() > 0; }, kPatience))
                        faults.fetch_add(1);
                }
                drain(i);
                std::this_thread::yield();
            }
        });
    // Each round: a user event and a queue for it, events queued by the
    // posters and by the maker, the user event destroyed while they wait,
    // then every queued value read and the queue destroyed.
    threads.emplace_back([&] {
        AdoptedThread const adopted;
        RunningElement const running(m_a.Clone(kPosters / 2));
        for (int n = 0; n < kMakerRounds; ++n) {
            MagicCookie_t const refnum = UserEventCreate(m_a.Map(), kStringEntry);
            int32_t queue = 0;
            if (!refnum || gEventOracle.CreateQueueObject(&queue, 0, 0) || Register(queue, refnum)) {
                faults.fetch_add(1);
                break;
            }
            LStrHolder const held = HeldLStr("maker");
            LStrHandle h = held.get();
            if (UserEventPost(refnum, m_a.Map(), kStringEntry, &h))
                faults.fetch_add(1);
            transient.store(refnum);
            std::this_thread::yield();
            if (UserEventDestroy(refnum))
                faults.fetch_add(1);
            for (std::string text; (text = TakeText(queue)) != "<none>";)
                if (text != "maker" && text.rfind("poster ", 0) != 0)
                    faults.fetch_add(1);
            Unregister(queue, refnum);
            gEventOracle.DestroyQueueObject(queue, 0);
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(faults.load(), 0);
    for (int i = 0; i < kRegistrars; ++i) {
        drain(i);
        EXPECT_EQ(received[i].load(), expected[i].load()) << "queue " << i;
        EXPECT_GT(expected[i].load(), 0) << "queue " << i << " was registered at some posts";
    }
    for (Counted& c : counted)
        EXPECT_EQ(Destroy(m_a, c.refnum), mgNoErr);
    EXPECT_EQ(live.Live(), 0) << "every posted copy was freed";
}

}  // namespace ZB_FILE_LOCAL
