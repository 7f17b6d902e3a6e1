// The window event queue: posting, uniqueness, growth, taking past held-back
// entries, counting, purging and the loop masks.
#include <gtest/gtest.h>

#include <vector>

#include "manager/app/EventQueue.h"
#include "support/CapturedReports.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

class EventQTest : public WindowFixture {
protected:
    static WEvent Event(intptr_t what, intptr_t who = wAPPWIND) {
        WEvent e{};
        e.what = what;
        e.who = who;
        return e;
    }

    std::vector<intptr_t> TakeAll() {
        std::vector<intptr_t> codes;
        WEvent e;
        while (WGetNextEvent(&e))
            codes.push_back(e.what);
        return codes;
    }

    static int32_t Count() {
        int32_t count = 0, capacity = 0;
        WEventQueueSizes(&count, &capacity);
        return count;
    }
};

int32_t Noop(intptr_t, intptr_t, intptr_t, intptr_t) {
    return 0;
}

int32_t HoldWhileSet(intptr_t flag, intptr_t, intptr_t, intptr_t) {
    return *reinterpret_cast<bool*>(flag) ? 1 : 0;
}

int32_t HoldCode7(WQEvent const* entry) {
    return entry->event.what == 7;
}

int32_t HoldCode8(WQEvent const* entry) {
    return entry->event.what == 8;
}

// A queue made again replaces the one before: empty, and nothing of the old
// one is left allocated.
TEST_F(EventQTest, AQueueMadeAgainReplacesTheOneBefore) {
    WEvent e = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    ASSERT_EQ(1, Count());
    ASSERT_EQ(mgNoErr, WEventQueueInit(1));
    EXPECT_EQ(0, Count());
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    EXPECT_EQ((std::vector<intptr_t>{5}), TakeAll());
}

TEST_F(EventQTest, CapacityGrowsBySixteenAtTheSixtyFifthEntry) {
    int32_t count = 0, capacity = 0;
    WEventQueueSizes(&count, &capacity);
    EXPECT_EQ(0, count);
    EXPECT_EQ(64, capacity);
    for (int i = 0; i < 64; ++i) {
        WEvent e = Event(100 + i);
        ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    }
    WEventQueueSizes(&count, &capacity);
    EXPECT_EQ(64, capacity);
    WEvent e = Event(200);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    WEventQueueSizes(&count, &capacity);
    EXPECT_EQ(65, count);
    EXPECT_EQ(80, capacity);
    std::vector<intptr_t> codes = TakeAll();
    ASSERT_EQ(65u, codes.size());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(100 + i, codes[i]);
    EXPECT_EQ(200, codes[64]);
}

// Taking from the head and posting behind the tail reuse the slots the taken
// entries left, without growing; entries taken from the middle (passing held
// ones) leave the order of the others as it was.
TEST_F(EventQTest, TakingAndPostingInTurnKeepsTheOrderWithoutGrowing) {
    std::vector<intptr_t> expected;
    intptr_t next = 100;
    auto post = [&](int n) {
        for (int i = 0; i < n; ++i) {
            WEvent e = Event(next);
            ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
            expected.push_back(next++);
        }
    };
    post(60);
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 20; ++i) {
            WEvent e;
            ASSERT_TRUE(WGetNextEvent(&e));
            EXPECT_EQ(expected.front(), e.what);
            expected.erase(expected.begin());
        }
        post(20);
    }
    int32_t count = 0, capacity = 0;
    WEventQueueSizes(&count, &capacity);
    EXPECT_EQ(60, count);
    EXPECT_EQ(64, capacity);

    for (intptr_t code : {7, 7, 7}) {
        WEvent e = Event(code);
        ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    }
    WSetEventFilter(HoldCode7);
    std::vector<intptr_t> codes = TakeAll();
    WSetEventFilter(nullptr);
    EXPECT_EQ(expected, codes);
    EXPECT_EQ((std::vector<intptr_t>{7, 7, 7}), TakeAll());
}

TEST_F(EventQTest, FailedGrowthLeavesTheQueueAsItWas) {
    for (int i = 0; i < 64; ++i) {
        WEvent e = Event(100 + i);
        ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    }
    WEvent e = Event(200);
    MemInjectAllocFailures(1);
    EXPECT_EQ(mFullErr, WQueueEvent(&e, 0, 0));
    MemInjectAllocFailures(0);
    int32_t count = 0, capacity = 0;
    WEventQueueSizes(&count, &capacity);
    EXPECT_EQ(64, count);
    EXPECT_EQ(64, capacity);
    EXPECT_EQ(64u, TakeAll().size());
}

TEST_F(EventQTest, UniquePostsOfOneProcedureCallQueueOnce) {
    EXPECT_EQ(mgNoErr, WPostProc(Noop, 1, 0, 1, 2, 3, 4, nullptr));
    EXPECT_EQ(mgNoErr, WPostProc(Noop, 1, 0, 1, 2, 3, 4, nullptr));
    EXPECT_EQ(1, Count());
    // Other arguments make another call.
    EXPECT_EQ(mgNoErr, WPostProc(Noop, 1, 0, 1, 2, 3, 5, nullptr));
    EXPECT_EQ(2, Count());
    // Not unique: queued again.
    EXPECT_EQ(mgNoErr, WPostProc(Noop, 0, 0, 1, 2, 3, 4, nullptr));
    EXPECT_EQ(3, Count());
}

TEST_F(EventQTest, EventsEqualComparesTheWordsItsCodeNames) {
    int32_t (*other)(intptr_t, intptr_t, intptr_t, intptr_t) = HoldWhileSet;
    struct Case {
        char const* what;
        WEvent a;
        WEvent b;
        bool equal;
    };
    auto make = [](intptr_t what, intptr_t who, std::initializer_list<intptr_t> data) {
        WEvent e{};
        e.what = what;
        e.who = who;
        int i = 0;
        for (intptr_t d : data)
            e.data[i++] = d;
        return e;
    };
    auto proc = reinterpret_cast<intptr_t>(&Noop);
    auto otherProc = reinterpret_cast<intptr_t>(other);
    Case const cases[] = {
        {"other codes ignore the data", make(5, -2, {1}), make(5, -2, {2}), true},
        {"who differs", make(5, -2, {}), make(5, 7, {}), false},
        {"what differs", make(5, -2, {}), make(6, -2, {}), false},
        {"same call", make(-145, -2, {proc, 1, 2, 3, 4, 9}), make(-145, -2, {proc, 1, 2, 3, 4, 0, 8}), true},
        {"another procedure", make(-145, -2, {proc, 1, 2, 3, 4}), make(-145, -2, {otherProc, 1, 2, 3, 4}), false},
        {"another fourth argument", make(-145, -2, {proc, 1, 2, 3, 4}), make(-145, -2, {proc, 1, 2, 3, 5}), false},
        {"1000 with equal data", make(1000, -2, {1, 2, 3, 4, 5, 6, 7, 8, 9}), make(1000, -2, {1, 2, 3, 4, 5, 6, 7, 8, 0}),
         true},
        {"1000 with other data", make(1000, -2, {1, 2, 3, 4, 5, 6, 7, 0}), make(1000, -2, {1, 2, 3, 4, 5, 6, 7, 8}),
         false},
        {"-1000 with other data", make(-1000, -2, {0, 0, 1}), make(-1000, -2, {0, 0, 2}), false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.equal, EventsEqual(&c.a, &c.b)) << c.what;
        EXPECT_EQ(c.equal, EventsEqual(&c.b, &c.a)) << c.what;
    }
}

TEST_F(EventQTest, UniquePostOfAnEqualEventIsDropped) {
    WEvent a = Event(5);
    a.data[0] = 1;
    WEvent b = Event(5);
    b.data[0] = 2;
    EXPECT_EQ(mgNoErr, WQueueEvent(&a, 1, 0));
    EXPECT_EQ(mgNoErr, WQueueEvent(&b, 1, 0));
    EXPECT_EQ(1, Count());
    WEvent got;
    ASSERT_TRUE(WGetNextEvent(&got));
    EXPECT_EQ(1, got.data[0]);
}

TEST_F(EventQTest, PurgedEntriesAreCountedUntilTakenButNeverDelivered) {
    for (intptr_t code : {5, 6, 5, 7}) {
        WEvent e = Event(code);
        ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    }
    EXPECT_EQ(2, WPurgeEventType(5));
    EXPECT_EQ(4, WCountAvailableEvents());
    EXPECT_EQ((std::vector<intptr_t>{6, 7}), TakeAll());
    EXPECT_EQ(0, Count());
}

TEST_F(EventQTest, PurgesByWindowAndByPostedProcedure) {
    WEvent toSeven = Event(5, 7);
    WEvent toApp = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&toSeven, 0, 0));
    ASSERT_EQ(mgNoErr, WQueueEvent(&toApp, 0, 0));
    ASSERT_EQ(mgNoErr, WPostProc(Noop, 0, 0, 1, 2, 3, 4, nullptr));
    ASSERT_EQ(mgNoErr, WPostProc(Noop, 0, 0, 1, 2, 3, 5, nullptr));
    EXPECT_EQ(1, WPurgeWindowEvents(reinterpret_cast<Wind_t**>(7)));
    EXPECT_EQ(1, WPurgePostedProc(Noop, 1, 2, 3, 4));
    WEvent e;
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(5, e.what);
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(kWEvProcCall, e.what);
    EXPECT_EQ(5, e.data[4]);
    EXPECT_FALSE(WGetNextEvent(&e));
}

// A purge predicate that tries to take an event: nothing comes out meanwhile.
int32_t TakeWhilePurging(WEvent const*, intptr_t took) {
    WEvent e;
    *reinterpret_cast<bool*>(took) = WGetNextEvent(&e);
    return 0;
}

TEST_F(EventQTest, NothingIsTakenWhileAPurgeRuns) {
    WEvent e = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    bool took = true;
    EXPECT_EQ(0, WPurgeEvents(TakeWhilePurging, reinterpret_cast<intptr_t>(&took)));
    EXPECT_FALSE(took);
    EXPECT_EQ(1, Count());
}

TEST_F(EventQTest, AHeldBackProcedureCallStaysWhileLaterEventsPassIt) {
    bool hold = true;
    ASSERT_EQ(mgNoErr, WPostProc(Noop, 0, 0, reinterpret_cast<intptr_t>(&hold), 0, 0, 0, HoldWhileSet));
    WEvent later = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&later, 0, 0));
    // The test is not consulted when counting.
    EXPECT_EQ(2, WCountAvailableEvents());
    EXPECT_EQ((std::vector<intptr_t>{5}), TakeAll());
    EXPECT_EQ(1, Count());
    hold = false;
    EXPECT_EQ((std::vector<intptr_t>{kWEvProcCall}), TakeAll());
}

TEST_F(EventQTest, TheFilterHoldsEntriesBackAndShortensTheCount) {
    for (intptr_t code : {7, 7, 5, 7}) {
        WEvent e = Event(code);
        ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    }
    WSetEventFilter(HoldCode7);
    // Only the held-back entries at the head are left out of the count.
    EXPECT_EQ(2, WCountAvailableEvents());
    EXPECT_EQ((std::vector<intptr_t>{5}), TakeAll());
    EXPECT_EQ(0, WCountAvailableEvents());
    {
        CapturedReports reports;
        WSetEventFilter(HoldCode8);
        EXPECT_TRUE(reports.contains("A second filter really shouldn't be installed over the first"));
        EXPECT_EQ(kDWarnInternal, reports.last().level);
    }
    EXPECT_EQ((std::vector<intptr_t>{7, 7, 7}), TakeAll());
    WSetEventFilter(nullptr);
}

TEST_F(EventQTest, EventsToWindowZeroGoToTheApplicationWindow) {
    WEvent e = Event(5, 0);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    WEvent got;
    ASSERT_TRUE(WGetNextEvent(&got));
    ASSERT_NE(nullptr, WAppWindow());
    EXPECT_EQ(reinterpret_cast<intptr_t>(WAppWindow()), got.who);
}

TEST_F(EventQTest, ThePostersRecordIsCopied) {
    WEvent e = Event(5);
    e.data[3] = 33;
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    e.data[3] = 0;
    WEvent got;
    ASSERT_TRUE(WGetNextEvent(&got));
    EXPECT_EQ(33, got.data[3]);
}

TEST_F(EventQTest, PostsThatCouldNeverBeDeliveredAreRefused) {
    WEvent cur = Event(5, wCURWIND);
    WEvent e = Event(5);
    CapturedReports reports;
    EXPECT_EQ(mgArgErr, WQueueEvent(&cur, 0, 0));
    EXPECT_TRUE(reports.contains("Can't PostEvent to wCURWIND!!"));
    EXPECT_EQ(kDAbort, reports.last().level);
    EXPECT_EQ(mgArgErr, WQueueEvent(&e, 0, 9));
    EXPECT_TRUE(reports.contains("Attempted to assign event to unknown loop."));
    EXPECT_EQ(0, Count());
}

TEST_F(EventQTest, PostsSetTheCallLevelFromTheLoopKind) {
    WEvent e = Event(5);
    e.callLevel = 12;
    ASSERT_EQ(mgNoErr, WPostEventInLoop(&e, 0, 0));
    EXPECT_EQ(-1, e.callLevel);
    ASSERT_EQ(mgNoErr, WPostEventInLoop(&e, 0, 1));
    EXPECT_EQ(0, e.callLevel);
    ASSERT_EQ(mgNoErr, WPostProcAtLevel(Noop, 0, 1, 3, 0, 0, 0, 0, nullptr));
    WEvent got;
    std::vector<intptr_t> levels;
    while (WGetNextEvent(&got))
        levels.push_back(got.callLevel);
    EXPECT_EQ((std::vector<intptr_t>{-1, 0, 3}), levels);
}

TEST_F(EventQTest, PostingRaisesTheBackgroundTasksPendingFlag) {
    gBGAppTasksPending.store(0);
    WEvent e = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    EXPECT_EQ(1, gBGAppTasksPending.load());
}

TEST_F(EventQTest, LoopMasks) {
    struct Case {
        int32_t kind;
        int32_t mask;
    };
    Case const cases[] = {{0, 0x7FFF}, {1, 1}, {2, 0xFFFF}, {4, 0x17FFF}, {5, 0x1FFFF},
                          {6, 0x27FFF}, {7, 0x8001}, {8, 1}};
    for (Case const& c : cases)
        EXPECT_EQ(c.mask, WLoopMask(c.kind)) << c.kind;
    // Kind 3: one level above the current one.
    EXPECT_EQ(1, WLoopMask(3));
    gNestingLevel.store(4);
    EXPECT_EQ(3, WLoopMask(3));
    gNestingLevel.store(0);
    CapturedReports reports;
    EXPECT_EQ(0, WLoopMask(-1));
    EXPECT_EQ(kDAbort, reports.last().level);
}

TEST_F(EventQTest, TheFilterSeesTheMaskOfTheLoopKind) {
    static int32_t seen;
    seen = 0;
    WSetEventFilter([](WQEvent const* entry) -> int32_t {
        seen = entry->mask;
        return 0;
    });
    WEvent e = Event(5);
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 7));
    WEvent got;
    ASSERT_TRUE(WGetNextEvent(&got));
    EXPECT_EQ(0x8001, seen);
    WSetEventFilter(nullptr);
}

TEST(EventQNoQueueTest, PostsFailWithMemoryFullAndNothingIsTaken) {
    WEvent e{};
    e.what = 5;
    EXPECT_EQ(mFullErr, WQueueEvent(&e, 0, 0));
    EXPECT_EQ(mFullErr, WPostProc(Noop, 0, 0, 0, 0, 0, 0, nullptr));
    WEvent got;
    EXPECT_FALSE(WGetNextEvent(&got));
    EXPECT_EQ(0, WCountAvailableEvents());
    EXPECT_EQ(0, WPurgeEventType(5));
}

}  // namespace ZB_FILE_LOCAL
