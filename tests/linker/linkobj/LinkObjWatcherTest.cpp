// Watchers learn that their object is gone; they join and leave from any
// thread.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "linker/linkobj/LinkObjWatcher.h"

namespace ZB_FILE_LOCAL {

TEST_F(LinkGraphTest, AWatcherBecomesEmptyWhenItsObjectIsDestroyed) {
    LinkObjWatcher none(nullptr);
    EXPECT_EQ(none.Get(), nullptr);
    TestLinkObj* obj = Make("Watched.vi", A(), kLinkObjVI);
    LinkObjWatcher first(obj);
    LinkObjWatcher second(obj);
    LinkObjWatcher copy(second);
    EXPECT_EQ(first.Get(), obj);
    EXPECT_EQ(copy.Get(), obj);
    obj->RemoveNoRecurse();
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    LinkObjWatcher ofEmpty(copy);
    EXPECT_EQ(ofEmpty.Get(), nullptr);
}

TEST_F(LinkGraphTest, AWatcherThatLeavesFirstLeavesTheOthersAttached) {
    TestLinkObj* obj = Make("Watched.vi", A(), kLinkObjVI);
    // Leaving from the front, the middle and the end of the chain.
    std::vector<std::unique_ptr<LinkObjWatcher>> watchers;
    for (int i = 0; i < 6; ++i)
        watchers.push_back(std::make_unique<LinkObjWatcher>(obj));
    for (int i : {5, 2, 0})
        watchers[i].reset();
    for (auto const& w : watchers) {
        if (w) {
            EXPECT_EQ(w->Get(), obj);
        }
    }
    obj->RemoveNoRecurse();
    for (auto const& w : watchers) {
        if (w) {
            EXPECT_EQ(w->Get(), nullptr);
        }
    }
}

TEST_F(LinkGraphTest, AssigningAWatcherMovesItToTheOtherObject) {
    TestLinkObj* one = Make("One.vi", A(), kLinkObjVI);
    TestLinkObj* two = Make("Two.vi", A(), kLinkObjVI);
    LinkObjWatcher w(one);
    LinkObjWatcher ofTwo(two);
    w = ofTwo;
    EXPECT_EQ(w.Get(), two);
    LinkObjWatcher& same = w;
    w = same;
    EXPECT_EQ(w.Get(), two);
    one->RemoveNoRecurse();
    EXPECT_EQ(w.Get(), two);
    two->RemoveNoRecurse();
    EXPECT_EQ(w.Get(), nullptr);
    EXPECT_EQ(ofTwo.Get(), nullptr);
}

// Two neighbours of one chain leave at once, each for another object's
// chain, while the user-interface thread destroys the object. A lost unlink
// would leave a watcher in the old chain, where the destructor would empty it
// although it now watches the other object (or write into it once freed).
TEST_F(LinkGraphTest, NeighboursLeavingWhileTheObjectIsDestroyedAreNotLost) {
    TestLinkObj* other = Make("Other.vi", A(), kLinkObjVI);
    LinkObjWatcher ofOther(other);
    for (int round = 0; round < 300; ++round) {
        TestLinkObj* obj = Make("Round.vi", A(), kLinkObjVI);
        LinkObjWatcher stays(obj);
        auto first = std::make_unique<LinkObjWatcher>(obj);
        auto second = std::make_unique<LinkObjWatcher>(obj);
        std::atomic<int> ready{0};
        auto leave = [&](LinkObjWatcher* w) {
            ready.fetch_add(1);
            while (ready.load() < 3) {
            }
            *w = ofOther;
        };
        std::thread t1(leave, first.get());
        std::thread t2(leave, second.get());
        ready.fetch_add(1);
        while (ready.load() < 3) {
        }
        if (round % 2)
            obj->RemoveNoRecurse();
        t1.join();
        t2.join();
        if (round % 2 == 0)
            obj->RemoveNoRecurse();
        EXPECT_EQ(first->Get(), other);
        EXPECT_EQ(second->Get(), other);
        EXPECT_EQ(stays.Get(), nullptr);
        // Leaving the other chain from other threads, while it lives.
        std::thread d1([&] { first.reset(); });
        std::thread d2([&] { second.reset(); });
        d1.join();
        d2.join();
        ASSERT_EQ(ofOther.Get(), other);
    }
    other->RemoveNoRecurse();
    EXPECT_EQ(ofOther.Get(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
