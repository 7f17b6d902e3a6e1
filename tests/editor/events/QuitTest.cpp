// The quit: it runs on the user-interface thread whoever asks, quit
// notifications replace it, a synchronous VI call defers it, a nested loop
// or tracking re-posts it, and the quitting mark lasts only the attempt.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "editor/ShellTestSupport.h"
#include "editor/events/QuitHandling.h"
#include "manager/threads/OccurrenceManager.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

// Written by the replaced server stop, a lambda without captures, and read by the tests
// afterwards.
std::thread::id gQuitThread;
// -1 means that no quit got as far as stopping the servers, which keeps that case apart from a
// recorded 0 or 1.
int32_t gQuittingDuringAttempt = -1;

// Observes the quit from inside: stopping the TCP server notes the thread it runs on and the
// quitting mark at that moment, both of which are gone or changed once the attempt is over.
class QuitTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gQuitThread = {};
        gQuittingDuringAttempt = -1;
        // The servers stop only in a quit that goes ahead.
        GetMainEventServices().stopTCPServer = [] {
            gQuitThread = std::this_thread::get_id();
            gQuittingDuringAttempt = IsAppQuitting();
            ServiceCalls().push_back("stopTCPServer");
        };
    }
    void TearDown() override {
        // The list of notifications outlives a test, and one left in it would replace the quit of
        // the next test.
        DisposeQuitNotifications();
        ShellFixture::TearDown();
    }
    static void PostQuit() {
        WEvent quit{};
        quit.what = kWEvQuitRequest;
        quit.who = wAPPWIND;
        // A failed ASSERT returns only from this function, which for that reason must return void.
        ASSERT_EQ(WPostEvent(&quit, 1, 7), mgNoErr);
    }
};

TEST_F(QuitTest, AQuitPostedFromAnotherThreadRunsOnTheUserInterfaceThread) {
    std::thread poster([] { PostQuit(); });
    poster.join();
    // The poster has finished, yet nothing has quit: posting only queues the request, and the pump
    // on this thread carries it out.
    EXPECT_EQ(gExitNow.load(), 0);
    Pump();
    EXPECT_EQ(gQuitThread, std::this_thread::get_id());
    // The mark was 1 while the servers stopped and is 0 again afterwards, although the quit went
    // ahead.
    EXPECT_EQ(gQuittingDuringAttempt, 1);
    EXPECT_EQ(IsAppQuitting(), 0);
    // Without a main context there is no host-target connection to end.
    EXPECT_EQ(ServiceCalls(), (Calls{"stopTCPServer", "cleanUPFPPConnections", "stopWebServer"}));
    EXPECT_EQ(gExitNow.load(), 1);
}

int gFired = 0;

TEST_F(QuitTest, QuitNotificationsFireInsteadAndTheLoopKeepsRunning) {
    gFired = 0;
    Occurrence const occ = AllocOccur();
    OccHandler const handler = AllocOccurHdlr(occ, [](uintptr_t) { ++gFired; }, 0);
    // The handler must be waiting on the occurrence before the quit fires it, or the count would
    // stay 0.
    ASSERT_EQ(OnOccurrence(handler, 0), mgNoErr);
    Occurrence aborted = 0;
    // The second argument adds with 1 and removes with 0. The third receives a further occurrence
    // and may be null.
    ASSERT_EQ(InstallQuitNotification(occ, 1, &aborted), mgNoErr);
    EXPECT_NE(aborted, 0u);
    PostQuit();
    // Two rounds but one firing: the notification used up the request, which was not posted again.
    Pump(2);
    EXPECT_EQ(gFired, 1);
    EXPECT_EQ(gExitNow.load(), 0);
    EXPECT_EQ(CallsOf("stopTCPServer"), 0);
    EXPECT_EQ(IsAppQuitting(), 0);
    // Without the notification the next quit goes ahead.
    ASSERT_EQ(InstallQuitNotification(occ, 0, nullptr), mgNoErr);
    PostQuit();
    Pump();
    EXPECT_EQ(gExitNow.load(), 1);
    DeallocOccurHdlr(handler);
    DeallocOccur(occ);
}

TEST_F(QuitTest, RemovingANotificationThatIsNotListedGives42) {
    Occurrence const occ = AllocOccur();
    EXPECT_EQ(InstallQuitNotification(occ, 0, nullptr), 42);
    // The same occurrence is listed twice, and each entry needs its own removal. Two removals
    // succeed and the third finds nothing and gives 42.
    ASSERT_EQ(InstallQuitNotification(occ, 1, nullptr), mgNoErr);
    ASSERT_EQ(InstallQuitNotification(occ, 1, nullptr), mgNoErr);
    EXPECT_EQ(InstallQuitNotification(occ, 0, nullptr), mgNoErr);
    EXPECT_EQ(InstallQuitNotification(occ, 0, nullptr), mgNoErr);
    EXPECT_EQ(InstallQuitNotification(occ, 0, nullptr), 42);
    Occurrence first = 0, second = 0;
    InstallQuitNotification(occ, 1, &first);
    InstallQuitNotification(occ, 0, &second);
    // Adding and removing hand back the same occurrence, so it does not depend on the direction of
    // the call.
    EXPECT_EQ(first, second);
    DeallocOccur(occ);
}

TEST_F(QuitTest, InsideASynchronousCallTheQuitWaitsUntilTheCallReturns) {
    // Makes this thread look as if it were inside a synchronous VI call, with no element to go
    // with it; the first report below is about that.
    SetCallNesting(1);
    DoQuitExit(0, 0);
    EXPECT_TRUE(m_reports.contains("no syncCallQE but CallInstr nested"));
    EXPECT_TRUE(m_reports.contains("Posted Quit Message"));
    EXPECT_EQ(CallsOf("stopTCPServer"), 0);
    EXPECT_EQ(IsAppQuitting(), 0);
    // However often the loop turns, the put-off quit stays in the queue as one event until the
    // nesting is back at 0.
    Pump(3);
    EXPECT_EQ(gExitNow.load(), 0);
    EXPECT_EQ(Queued(), 1);
    SetCallNesting(0);
    Pump();
    EXPECT_EQ(gExitNow.load(), 1);
    EXPECT_EQ(CallsOf("stopTCPServer"), 1);
}

TEST_F(QuitTest, AQuitEventAtACallLevelWaitsInTheQueue) {
    // Here the request itself is held in the queue, without an earlier attempt as in the test
    // above.
    SetCallNesting(1);
    PostQuit();
    Pump(2);
    EXPECT_EQ(gExitNow.load(), 0);
    EXPECT_EQ(Queued(), 1);
    SetCallNesting(0);
    Pump();
    EXPECT_EQ(gExitNow.load(), 1);
}

TEST_F(QuitTest, WhileTrackingOrInANestedLoopTheQuitIsPostedAgain) {
    // Either condition alone is enough to put the quit off. Tracking is tried first, then nesting
    // with tracking already back at 0, and only with both at 0 does the quit go ahead.
    gTrackLevel = 1;
    HandleQuitEvent();
    EXPECT_EQ(Queued(), 1);
    Pump(2);
    EXPECT_EQ(gExitNow.load(), 0);
    gTrackLevel = 0;
    gNestingLevel.store(2);
    Pump();
    EXPECT_EQ(gExitNow.load(), 0);
    // Each attempt re-posts one request after its own was consumed, so the queue does not grow.
    EXPECT_EQ(Queued(), 1);
    gNestingLevel.store(0);
    Pump();
    EXPECT_EQ(gExitNow.load(), 1);
    EXPECT_EQ(CallsOf("stopTCPServer"), 1);
}

TEST_F(QuitTest, AProxyRootLoopIsEndedAndTheQuitPostedBehindIt) {
    gProxyRootLoop = 1;
    DoQuitExit(0, 0);
    // Reset at once, before any check, since the variable is global and would affect later tests.
    gProxyRootLoop = 0;
    EXPECT_EQ(gExitNow.load(), 0);
    std::vector<intptr_t> whats;
    WEvent e;
    // The events are taken out and not dispatched, so the order itself can be checked: the end of
    // the nested loop must come before the posted call that retries the quit.
    while (WGetNextEvent(&e))
        whats.push_back(e.what);
    EXPECT_EQ(whats, (std::vector<intptr_t>{kWEvQuitNestedLoop, kWEvProcCall}));
}

}  // namespace ZB_FILE_LOCAL
