// The default event filter: its rules in order, and entries held back in the
// queue while they apply.
#include <gtest/gtest.h>

#include <string>

#include "editor/ShellTestSupport.h"
#include "editor/base/AppInfo.h"
#include "editor/events/EventFilter.h"

namespace ZB_FILE_LOCAL {

// Tests the filter on entries built by hand, mostly without a queue. The nesting level and the
// load flag are static state, so they are reset after each test.
class EventFilterTest : public ShellFixture {
protected:
    void TearDown() override {
        gNestingLevel.store(0);
        s_loading = false;
        ShellFixture::TearDown();
    }

    // The mask carries the loop level in its low 15 bits and the marks for tracking (0x8000) and
    // loading (0x40000) above them.
    static WQEvent Entry(intptr_t what, int32_t flags, intptr_t callLevel) {
        WQEvent q{};
        q.mask = flags;
        q.event.what = what;
        q.event.who = wAPPWIND;
        q.event.callLevel = callLevel;
        return q;
    }
    // Gives 1 when the entry is held back and 0 when it may be delivered. The default call level
    // of -1 keeps the call-level rule out of tests about other rules.
    static int32_t Held(intptr_t what, int32_t flags, intptr_t callLevel = -1) {
        WQEvent const q = Entry(what, flags, callLevel);
        return ZBDefaultEventFilterProc(&q);
    }

    // Static because the loadUnderWay stubs capture nothing and can reach only static or global
    // state.
    static inline bool s_loading = false;
};

TEST_F(EventFilterTest, BeforeStartUpHasCompletedOnlyTheStartAndTheDisposalPass) {
    gAppInitialized.store(0);
    struct Row {
        intptr_t what;
        int32_t held;
    };
    Row const rows[] = {{kWEvStart, 0}, {kWEvDisposeInternals, 0}, {kWEvShutdown, 1},  {kWEvQuitRequest, 1},
                        {kWEvManagersUp, 1}, {kWEvProcCall, 1},  {kWEvZBMessage, 1}, {-kWEvZBMessage, 1},
                        {kWEvTimer, 1},     {kWEvOpenDocument, 1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // 0x7FFF allows any loop level and carries no mark, so only the start-up rule can hold
        // these entries. The second loop proves it: the same rows all pass once start-up has
        // completed.
        EXPECT_EQ(Held(row.what, 0x7FFF), row.held);
    }
    gAppInitialized.store(1);
    for (Row const& row : rows)
        EXPECT_EQ(Held(row.what, 0x7FFF), 0) << row.what;
}

TEST_F(EventFilterTest, TrackingHoldsOnlyEntriesMarkedForIt) {
    gTrackLevel = 1;
    // 0x8001 is the tracking mark with loop level 1. The next two masks lack the mark, 0x17FFF
    // because its extra bit is 0x10000, and pass even while tracking is under way.
    EXPECT_EQ(Held(kWEvQuitRequest, 0x8001), 1);
    EXPECT_EQ(Held(kWEvQuitRequest, 0x7FFF), 0);
    EXPECT_EQ(Held(kWEvQuitRequest, 0x17FFF), 0);
    gTrackLevel = 0;
    EXPECT_EQ(Held(kWEvQuitRequest, 0x8001), 0);
}

TEST_F(EventFilterTest, ALoadUnderWayHoldsOnlyEntriesMarkedForIt) {
    GetMainEventServices().loadUnderWay = [] { return s_loading; };
    s_loading = true;
    EXPECT_EQ(Held(kWEvZBMessage, 0x40000 | 0x7FFF), 1);
    // 0x27FFF has the bit 0x20000, not the loading mark 0x40000, so a load does not hold it.
    EXPECT_EQ(Held(kWEvZBMessage, 0x27FFF), 0);
    s_loading = false;
    EXPECT_EQ(Held(kWEvZBMessage, 0x40000 | 0x7FFF), 0);
    // Without a loader no load is ever under way.
    GetMainEventServices().loadUnderWay = nullptr;
    EXPECT_EQ(Held(kWEvZBMessage, 0x40000 | 0x7FFF), 0);
}

TEST_F(EventFilterTest, ALoopMaskIsBusyWhileItsTrackingOrLoadingPhaseLasts) {
    GetMainEventServices().loadUnderWay = [] { return s_loading; };
    for (int32_t track : {0, 1})
        for (bool loading : {false, true}) {
            gTrackLevel = track;
            s_loading = loading;
            // A mask is busy only during the phase it is marked for, whatever the other phase
            // does. The unmarked 0x7FFF is busy in none of the four combinations.
            EXPECT_EQ(LoopMaskIsBusy(0x8001), track != 0) << track << loading;
            EXPECT_EQ(LoopMaskIsBusy(0x40000 | 0x7FFF), loading) << track << loading;
            EXPECT_FALSE(LoopMaskIsBusy(0x7FFF));
        }
    gTrackLevel = 0;
    GetMainEventServices().loadUnderWay = nullptr;
}

TEST_F(EventFilterTest, AnEntryWaitsForTheLoopLevelItNames) {
    struct Row {
        int32_t nesting;
        int32_t track;
        int32_t flags;
        int32_t held;
    };
    // An entry is held when the loop is deeper than the level in its mask: mask 1 passes at
    // nesting 1 and waits at 2. Tracking counts as depth too, so nesting 1 with track level 2 also
    // holds mask 1. The mark 0x8000 is not part of the level: 0x8001 behaves as 1, and 0xFFFF as
    // 0x7FFF, which passes at any depth used here.
    Row const rows[] = {{1, 0, 1, 0}, {2, 0, 1, 1}, {1, 2, 1, 1}, {2, 0, 2, 0},    {3, 0, 2, 1},
                        {3, 0, 0xFFFF, 0}, {7, 0, 0x7FFF, 0}, {1, 0, 0x8001, 0}, {2, 0, 0x8001, 1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(std::to_string(row.nesting) + "/" + std::to_string(row.track) + "/" + std::to_string(row.flags));
        gNestingLevel.store(row.nesting);
        gTrackLevel = row.track;
        EXPECT_EQ(Held(kWEvZBMessage, row.flags), row.held);
    }
    gTrackLevel = 0;
}

TEST_F(EventFilterTest, AnEntryStampedWithACallLevelWaitsForDeeperCallsToReturn) {
    SetCallNesting(2);
    // The entry waits while its stamped level is below the current call nesting. At nesting 2 the
    // stamps 1 and 0 wait and 2 passes; -1 means no stamp and never waits.
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 1), 1);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 0), 1);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 2), 0);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, -1), 0);
    SetCallNesting(1);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 1), 0);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 0), 1);
    SetCallNesting(0);
    EXPECT_EQ(Held(kWEvProcCall, 0x7FFF, 0), 0);
}

int gRuns = 0;

TEST_F(EventFilterTest, AHeldEntryStaysQueuedUntilItsRuleNoLongerApplies) {
    gRuns = 0;
    // The entry is stamped with call level 1, so it is held at nesting 2 and due at nesting 1.
    ASSERT_EQ(WPostProcAtLevel([](intptr_t, intptr_t, intptr_t, intptr_t) { return ++gRuns; }, 0, 0, 1, 0, 0, 0, 0,
                               nullptr),
              mgNoErr);
    SetCallNesting(2);
    // Several passes show that a held entry is neither run, dropped nor duplicated: the queue
    // still has exactly one afterwards.
    Pump(3);
    EXPECT_EQ(gRuns, 0);
    EXPECT_EQ(Queued(), 1);
    SetCallNesting(1);
    Pump();
    EXPECT_EQ(gRuns, 1);
    EXPECT_EQ(Queued(), 0);
}

}  // namespace ZB_FILE_LOCAL
