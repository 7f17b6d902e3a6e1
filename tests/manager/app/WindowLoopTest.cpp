// The user-interface loop: single and nested passes, the quit flag, what a
// pass calls, procedure calls posted from other threads and the idle wait,
// which what arrives for the loop cuts short.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "manager/memory/MemoryFullInfo.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformTasks.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

using WindowLoopTest = WindowFixture;

std::vector<int32_t> gSeenNesting;
std::vector<intptr_t> gDelivered;

int32_t RecordNesting(intptr_t, intptr_t, intptr_t, intptr_t) {
    gSeenNesting.push_back(gNestingLevel.load());
    return 0;
}

int32_t RunNestedPass(intptr_t, intptr_t, intptr_t, intptr_t) {
    gSeenNesting.push_back(gNestingLevel.load());
    WMainLoop(0, 1);
    gSeenNesting.push_back(gNestingLevel.load());
    return 0;
}

int32_t PostRecordNesting(intptr_t, intptr_t, intptr_t, intptr_t) {
    WPostProc(RecordNesting, 0, 0, 0, 0, 0, 0, nullptr);
    return 0;
}

int32_t SetExitNow(intptr_t, intptr_t, intptr_t, intptr_t) {
    WSetExitNow(1);
    return 0;
}

int32_t RecordEvent(WEvent* event, intptr_t) {
    gDelivered.push_back(event->what);
    return 0;
}

int32_t MarkRun(intptr_t flag, intptr_t, intptr_t, intptr_t) {
    *reinterpret_cast<bool*>(flag) = true;
    return 0;
}

TEST_F(WindowLoopTest, OnePassLeavesStayInLoopSet) {
    gSeenNesting.clear();
    ASSERT_EQ(mgNoErr, WPostProc(RecordNesting, 0, 0, 0, 0, 0, 0, nullptr));
    WMainLoop(0, 1);
    EXPECT_EQ(1, gStayInLoop);
    EXPECT_EQ((std::vector<int32_t>{1}), gSeenNesting);
    EXPECT_EQ(0, gNestingLevel.load());
    EXPECT_EQ(1, m_app.pendingMsgCalls);
    EXPECT_EQ(1, m_app.backgroundCalls);
}

TEST_F(WindowLoopTest, ANestedPassSeesNestingLevelTwoAndTheOuterPassGoesOn) {
    gSeenNesting.clear();
    // The outer pass dispatches the first; the nested pass it runs takes the second.
    ASSERT_EQ(mgNoErr, WPostProc(RunNestedPass, 0, 0, 0, 0, 0, 0, nullptr));
    ASSERT_EQ(mgNoErr, WPostProc(RecordNesting, 0, 0, 0, 0, 0, 0, nullptr));
    WMainLoop(0, 1);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1}), gSeenNesting);
    EXPECT_EQ(0, gNestingLevel.load());
    EXPECT_EQ(1, gStayInLoop);
    EXPECT_EQ(2, m_app.pendingMsgCalls);
}

TEST_F(WindowLoopTest, EventsPostedDuringAPassWaitForTheNext) {
    gSeenNesting.clear();
    ASSERT_EQ(mgNoErr, WPostProc(PostRecordNesting, 0, 0, 0, 0, 0, 0, nullptr));
    WMainLoop(0, 1);
    EXPECT_TRUE(gSeenNesting.empty());
    WMainLoop(0, 1);
    EXPECT_EQ((std::vector<int32_t>{1}), gSeenNesting);
}

TEST_F(WindowLoopTest, TheLoopRunsUntilExitNowAndReturnsAfterThatPass) {
    m_app.onPendingMsgs = [this] {
        if (m_app.pendingMsgCalls == 3)
            WSetExitNow(1);
    };
    WMainLoop(1, 1);
    EXPECT_EQ(3, m_app.pendingMsgCalls);
    EXPECT_EQ(1, gStayInLoop);
    // Already set: no pass at all.
    WMainLoop(1, 1);
    WMainLoop(0, 1);
    EXPECT_EQ(3, m_app.pendingMsgCalls);
}

TEST_F(WindowLoopTest, AfterExitNowOnlyDestroyShutdownAndDisposalAreDelivered) {
    Wind_t** w = WCreate(0, nullptr, RecordEvent, nullptr, 0, 0, 0);
    ASSERT_NE(nullptr, w);
    gDelivered.clear();
    bool ran = false;
    WSetExitNow(1);
    ASSERT_EQ(mgNoErr, WPostProc(MarkRun, 0, 0, reinterpret_cast<intptr_t>(&ran), 0, 0, 0, nullptr));
    WEvent call;
    ASSERT_TRUE(WGetNextEvent(&call));
    EXPECT_EQ(0, WSendEvent(&call));
    EXPECT_FALSE(ran);
    for (intptr_t code : std::initializer_list<intptr_t>{5, kWEvShutdown, kWEvQuitRequest, kWEvDestroyed}) {
        WEvent e{};
        e.what = code;
        e.who = reinterpret_cast<intptr_t>(w);
        WSendEvent(&e);
    }
    EXPECT_EQ((std::vector<intptr_t>{kWEvShutdown, kWEvDestroyed}), gDelivered);
}

TEST_F(WindowLoopTest, AQuitFromAPostedProcedureEndsTheLoop) {
    ASSERT_EQ(mgNoErr, WPostProc(SetExitNow, 0, 0, 0, 0, 0, 0, nullptr));
    WMainLoop(1, 1);
    EXPECT_EQ(1, gExitNow.load());
    EXPECT_EQ(1, m_app.pendingMsgCalls);
}

TEST_F(WindowLoopTest, AProcedurePostedFromAnotherThreadRunsOnTheUserInterfaceThread) {
    int32_t uiTask = taskIdSelf();
    std::atomic<int32_t> ranOn{0};
    std::atomic<bool> posted{false};
    auto record = [](intptr_t where, intptr_t, intptr_t, intptr_t) -> int32_t {
        reinterpret_cast<std::atomic<int32_t>*>(where)->store(taskIdSelf());
        return 0;
    };
    std::thread poster([&] {
        EXPECT_EQ(mgNoErr, WPostProc(record, 0, 0, reinterpret_cast<intptr_t>(&ranOn), 0, 0, 0, nullptr));
        posted.store(true);
    });
    EXPECT_TRUE(PumpUntil([&] { return ranOn.load() != 0; }));
    poster.join();
    EXPECT_TRUE(posted.load());
    EXPECT_EQ(uiTask, ranOn.load());
}

TEST_F(WindowLoopTest, ThePassHandsTheBackgroundFlagOn) {
    WMainLoop(0, 1);
    EXPECT_EQ(0, m_app.lastBackgroundFlag);
    gWM.m_flags = 0x10;
    WMainLoop(0, 1);
    EXPECT_EQ(1, m_app.lastBackgroundFlag);
    gWM.m_flags = 0;
}

TEST_F(WindowLoopTest, PendingWorkIsMarkedAtTheEndOfAPass) {
    m_app.importance = 0;
    WMainLoop(0, 0);
    EXPECT_EQ(0, gBGAppTasksPending.load());
    m_app.hasPendingMsgs = true;
    WMainLoop(0, 0);
    EXPECT_EQ(1, gBGAppTasksPending.load());
    m_app.hasPendingMsgs = false;
    m_app.importance = 2;
    WMainLoop(0, 0);
    EXPECT_EQ(1, gBGAppTasksPending.load());
}

TEST_F(WindowLoopTest, HandlersFiredDuringAPassMarkPendingWorkAndRunInTheNext) {
    m_app.importance = 0;
    Occurrence occ = AllocOccur();
    ASSERT_NE(0u, occ);
    static std::atomic<int> s_ran{0};
    s_ran.store(0);
    OccHandler hdlr = AllocOccurHdlr(occ, [](uintptr_t) { s_ran.fetch_add(1); }, 0);
    ASSERT_NE(0u, hdlr);
    // Registered here, on the user-interface thread: the main thread group's handler.
    ASSERT_EQ(mgNoErr, OnOccurrence(hdlr, 0));
    // Fired after the pass has run the group's handlers.
    m_app.onPendingMsgs = [occ] { Occur(occ); };
    WMainLoop(0, 0);
    EXPECT_EQ(0, s_ran.load());
    EXPECT_EQ(1, OccurGroupHasWork(gMainThreadGroupIndex));
    EXPECT_EQ(1, gBGAppTasksPending.load());
    m_app.onPendingMsgs = nullptr;
    WMainLoop(0, 0);
    EXPECT_EQ(1, s_ran.load());
    EXPECT_EQ(0, OccurGroupHasWork(gMainThreadGroupIndex));
    EXPECT_EQ(0, gBGAppTasksPending.load());
    DeallocOccurHdlr(hdlr);
    DeallocOccur(occ);
}

TEST_F(WindowLoopTest, EventAvailAnswersForEventsMessagesAndTracking) {
    m_app.importance = 0;
    EXPECT_FALSE(WEventAvail());
    m_app.hasPendingMsgs = true;
    EXPECT_TRUE(WEventAvail());
    m_app.hasPendingMsgs = false;
    gTrackLevel = 1;
    EXPECT_TRUE(WEventAvail());
    gTrackLevel = 0;
    WEvent e{};
    e.what = 5;
    ASSERT_EQ(mgNoErr, WQueueEvent(&e, 0, 0));
    EXPECT_TRUE(WEventAvail());
    WDispatchQueuedEvents();
    EXPECT_FALSE(WEventAvail());
}

TEST_F(WindowLoopTest, IdleSleepFollowsTheApplicationsAnswer) {
    EXPECT_EQ(100, WIdleSleepTicks(0));
    EXPECT_EQ(5, WIdleSleepTicks(1));
    EXPECT_EQ(0, WIdleSleepTicks(2));
    EXPECT_EQ(0, WIdleSleepTicks(7));
    gCPUHog = 1;
    EXPECT_EQ(100, WIdleSleepTicks(0));
    EXPECT_EQ(0, WIdleSleepTicks(1));
}

// A bound no wake in these tests comes near; the wait ends at it when the wake is lost.
int32_t LongWaitTicks() {
    return 5 * sysClkRateGet();
}

TEST_F(WindowLoopTest, WithNothingArrivingTheIdleWaitRunsToItsBound) {
    // A wake left by the fixture's posts.
    WIdleWait(0);
    EXPECT_EQ(0, WIdleWait(0));
    EXPECT_EQ(0, WIdleWait(2));
}

std::atomic<int32_t> gCalls{0};

int32_t CountCall(intptr_t, intptr_t, intptr_t, intptr_t) {
    gCalls.fetch_add(1);
    return 0;
}

int32_t RecordTimer(WEvent* event, intptr_t) {
    if (event->what == kWEvTimer)
        gCalls.fetch_add(1);
    return 0;
}

// Each arranges one thing for the loop, after which a long idle wait ends
// woken and a pass counts one call.
struct WakeSource {
    char const* name;
    void (*arrange)(std::thread& helper);
};

WakeSource const kWakeSources[] = {
    {"a post before the wait", [](std::thread&) { WPostProc(CountCall, 0, 0, 0, 0, 0, 0, nullptr); }},
    {"a post from another thread during the wait",
     [](std::thread& helper) {
         helper = std::thread([] {
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             WPostProc(CountCall, 0, 0, 0, 0, 0, 0, nullptr);
         });
     }},
    {"a window timer coming due",
     [](std::thread&) {
         Wind_t** w = WCreate(0, nullptr, RecordTimer, nullptr, 0, 0, 0);
         if (w)
             WStartTimer(w, 20, 1);
     }},
};

TEST_F(WindowLoopTest, WhatArrivesForTheLoopEndsALongIdleWait) {
    for (WakeSource const& source : kWakeSources) {
        SCOPED_TRACE(source.name);
        gCalls.store(0);
        WIdleWait(0);
        std::thread helper;
        source.arrange(helper);
        EXPECT_EQ(1, WIdleWait(LongWaitTicks()));
        EXPECT_TRUE(PumpUntil([] { return gCalls.load() == 1; }));
        if (helper.joinable())
            helper.join();
    }
}

TEST_F(WindowLoopTest, PostsFromAnotherThreadEachEndTheLoopsIdleWait) {
    // 0: the loop waits up to its longest bound before every pass.
    m_app.importance = 0;
    gCalls.store(0);
    // Far more round trips than the bound would let through before the deadline.
    constexpr int32_t kTrips = 100;
    std::thread poster([] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int32_t i = 0; i < kTrips && std::chrono::steady_clock::now() < deadline; ++i) {
            WPostProc(CountCall, 0, 0, 0, 0, 0, 0, nullptr);
            while (gCalls.load() <= i && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        WPostProc(SetExitNow, 0, 0, 0, 0, 0, 0, nullptr);
    });
    WMainLoop(1, 1);
    poster.join();
    EXPECT_EQ(kTrips, gCalls.load());
}

TEST_F(WindowLoopTest, AccurateTimerIsReadWhenTheWindowManagerStarts) {
    EXPECT_EQ(0, gCPUHog);
    TestConfig config;
    config.SetBoolean("accurateTimer", true);
    WMgrUninit();
    ASSERT_EQ(mgNoErr, WMgrInit(0, nullptr));
    EXPECT_EQ(1, gCPUHog);
    EXPECT_EQ(0, WIdleSleepTicks(1));
}

TEST_F(WindowLoopTest, LoopLevels) {
    EXPECT_EQ(0, WGetLoopLevel());
    EXPECT_TRUE(WIsAtRootLevel());
    gNestingLevel.store(1);
    gTrackLevel = 2;
    EXPECT_EQ(2, WGetLoopLevel());
    EXPECT_FALSE(WIsAtRootLevel());
    int32_t nesting = 0, track = 0;
    WProxyRootLoop(1, &nesting, &track, 0, nullptr);
    EXPECT_EQ(0, WGetLoopLevel());
    EXPECT_EQ(1, gProxyRootLoop);
    WProxyRootLoop(0, &nesting, &track, 0, nullptr);
    EXPECT_EQ(0, gProxyRootLoop);
    EXPECT_EQ(2, WGetLoopLevel());
    gNestingLevel.store(0);
}

TEST_F(WindowLoopTest, ThMsgPumpRunsAPassOnlyOnTheStartUpThread) {
    ThMsgPump(0);
    EXPECT_EQ(1, m_app.pendingMsgCalls);
    std::thread other([] { ThMsgPump(0); });
    other.join();
    EXPECT_EQ(1, m_app.pendingMsgCalls);
}

std::vector<uint32_t> gAlerts;

int32_t RecordAlert(uChar const*, int32_t) {
    gAlerts.push_back(1);
    return 0;
}

int32_t FailAnAllocation(intptr_t, intptr_t, intptr_t, intptr_t) {
    MMSetMemFullInfo(1234);
    return 0;
}

TEST_F(WindowLoopTest, AMemoryFailureDuringDispatchIsAlertedAfterTheEvent) {
    gAlerts.clear();
    MMSetMemFullAlertProc(RecordAlert);
    ASSERT_EQ(mgNoErr, WPostProc(FailAnAllocation, 0, 0, 0, 0, 0, 0, nullptr));
    WMainLoop(0, 0);
    EXPECT_EQ(1u, gAlerts.size());
    uint32_t pending = 0;
    EXPECT_EQ(0, MMGetMemFullInfo(&pending));
    MMSetMemFullAlertProc(nullptr);
}

TEST_F(WindowLoopTest, WSleepSplitsItsTime) {
    EXPECT_EQ(0, WSleep(0));
    EXPECT_EQ(0, WSleep(1));
    EXPECT_EQ(-1, WSleep(-5));
}

}  // namespace ZB_FILE_LOCAL
