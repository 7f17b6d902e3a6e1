// Window records: creation and the window list, delivery to event
// procedures, destruction and the disposal of a record's internals, window
// codes, chains, the client application and the report descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformSystemInfo.h"
#include "support/CapturedReports.h"
#include "support/WindowTestSupport.h"

namespace ZB_FILE_LOCAL {

std::vector<intptr_t> gDelivered;

int32_t Record(WEvent* e, intptr_t refcon) {
    gDelivered.push_back(e->what);
    return static_cast<int32_t>(refcon);
}

class WindowManagerTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        gDelivered.clear();
    }

    static int32_t Queued() {
        int32_t count = 0, capacity = 0;
        WEventQueueSizes(&count, &capacity);
        return count;
    }

    static WEvent Event(intptr_t what, Wind_t** who) {
        WEvent e{};
        e.what = what;
        e.who = reinterpret_cast<intptr_t>(who);
        return e;
    }
};

TEST_F(WindowManagerTest, CreatedWindowsJoinTheFrontOfTheListUnlessUnlisted) {
    Wind_t** a = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    Wind_t** hidden = WCreate(kWStyleUnlisted, nullptr, Record, nullptr, 0, 0, 0);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, hidden);
    EXPECT_EQ(a, gWM.m_head);
    EXPECT_TRUE(gWM.IsValidWindow(a));
    EXPECT_TRUE(gWM.IsValidWindow(WAppWindow()));
    EXPECT_FALSE(gWM.IsValidWindow(hidden));
    EXPECT_EQ(-1, (*a)->minusOne);
    EXPECT_EQ(0, WGetStyle(a));
    EXPECT_EQ(kWStyleUnlisted, WGetStyle(hidden));
    EXPECT_EQ(nullptr, WGetHostPort(a));
    WDestroy(hidden);
}

TEST_F(WindowManagerTest, EventsReachTheEventProcedureWithTheRefcon) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 77);
    WEvent e = Event(5, w);
    EXPECT_EQ(77, WSendEvent(&e));
    EXPECT_EQ((std::vector<intptr_t>{5}), gDelivered);
    // A window without a procedure answers 0.
    Wind_t** silent = WCreate(0, nullptr, nullptr, nullptr, 0, 0, 77);
    WEvent s = Event(5, silent);
    EXPECT_EQ(0, WSendEvent(&s));
}

TEST_F(WindowManagerTest, DestroySendsMinusFourAndTheLoopDisposesTheRecord) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    WEvent stale = Event(5, w);
    ASSERT_EQ(mgNoErr, WQueueEvent(&stale, 0, 0));
    WDestroy(w);
    EXPECT_EQ((std::vector<intptr_t>{kWEvDestroyed}), gDelivered);
    EXPECT_FALSE(gWM.IsValidWindow(w));
    EXPECT_EQ(1, (*w)->disposing);
    {
        CapturedReports reports;
        WEvent late = Event(6, w);
        EXPECT_EQ(0, WSendEvent(&late));
        EXPECT_TRUE(reports.contains("WSendEvent to disposing window. event:[WEvent: who: [Wind ("));
        EXPECT_EQ(kDWarnInternal, reports.last().level);
    }
    // A second destroy must not dispose the record twice.
    WDestroy(w);
    EXPECT_EQ(2, Queued());
    WMainLoop(0, 0);
    EXPECT_EQ(0, Queued());
    EXPECT_EQ((std::vector<intptr_t>{kWEvDestroyed}), gDelivered);
    EXPECT_NE(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(w)));
}

TEST_F(WindowManagerTest, ARecordInASetupIsDisposedOnlyWhenTheSetupEnds) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    (*w)->setupCount = 1;
    WDestroy(w);
    for (int pass = 0; pass < 3; ++pass) {
        WMainLoop(0, 0);
        EXPECT_EQ(1, Queued()) << pass;
        EXPECT_EQ(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(w)));
    }
    (*w)->setupCount = 0;
    WMainLoop(0, 0);
    EXPECT_EQ(0, Queued());
    EXPECT_NE(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(w)));
}

TEST_F(WindowManagerTest, TheCurrentWindowKeepsItsInternals) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    gCurWind = w;
    WDestroy(w);
    CapturedReports reports;
    WMainLoop(0, 0);
    EXPECT_TRUE(reports.contains("Destroying internals on setup window.[Wind ("));
    EXPECT_EQ(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(w)));
    gCurWind = nullptr;
    DSDisposeHandle(reinterpret_cast<UHandle>(w));
}

TEST_F(WindowManagerTest, DestroyingTheTrackedWindowIsReported) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    gTrackLevel = 1;
    gTrackWind = w;
    CapturedReports reports;
    WDestroy(w);
    EXPECT_TRUE(reports.contains("WDestroy called on tracking window."));
    EXPECT_EQ((std::vector<intptr_t>{kWEvDestroyed}), gDelivered);
    gTrackWind = nullptr;
}

TEST_F(WindowManagerTest, WindowCodesResolve) {
    EXPECT_EQ(WAppWindow(), WRealWind(wAPPWIND, 1));
    EXPECT_EQ(nullptr, WRealWind(wCURWIND, 0));
    CapturedReports reports;
    EXPECT_EQ(WAppWindow(), WRealWind(wCURWIND, 1));
    EXPECT_TRUE(reports.contains("WRealWind(): NULL window"));
    EXPECT_EQ(kDWarn, reports.last().level);
    Wind_t** w = WCreate(0, nullptr, nullptr, nullptr, 0, 0, 0);
    gCurWind = w;
    EXPECT_EQ(w, WRealWind(wCURWIND, 1));
    gCurWind = nullptr;
}

TEST_F(WindowManagerTest, TheApplicationsEventProcedureGetsWhatIsPostedToTheApplicationWindow) {
    EXPECT_EQ(WAppWindow(), WSetEventProc(reinterpret_cast<Wind_t**>(wAPPWIND), Record));
    WPostQuitEvent();
    WPostQuitEvent();
    EXPECT_EQ(1, Queued());
    WMainLoop(0, 0);
    EXPECT_EQ((std::vector<intptr_t>{kWEvQuitRequest}), gDelivered);
}

TEST_F(WindowManagerTest, DeferredEventsAreReportedAndDelivered) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    WEvent e = Event(kWEvDeferred, w);
    CapturedReports reports;
    WSendEvent(&e);
    EXPECT_TRUE(reports.contains("WSetup not called for deferred events"));
    EXPECT_EQ((std::vector<intptr_t>{kWEvDeferred}), gDelivered);
}

TEST_F(WindowManagerTest, QuitNestedLoopIsNotDelivered) {
    Wind_t** w = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    WEvent e = Event(kWEvQuitNestedLoop, w);
    EXPECT_EQ(0, WSendEvent(&e));
    EXPECT_TRUE(gDelivered.empty());
}

TEST_F(WindowManagerTest, TheClientApplicationIsKeptByTheWindowManager) {
    int client = 0;
    EXPECT_EQ(&gWM, WMSetClientApp(&client));
    EXPECT_EQ(&client, gWM.m_clientApp);
    WMgrCore other;
    CapturedReports reports;
    WMClearClientApp(&other);
    EXPECT_TRUE(reports.contains("Bad Window Manager!"));
    EXPECT_EQ(&client, gWM.m_clientApp);
    WMClearClientApp(&gWM);
    EXPECT_EQ(nullptr, gWM.m_clientApp);
}

TEST_F(WindowManagerTest, SubwindowsOfAWindowDoNotExist) {
    CapturedReports reports;
    EXPECT_EQ(nullptr, gWM.FirstSubWindow(WAppWindow()));
    EXPECT_TRUE(reports.contains("WFirstSubWindow not implemented for non-null parent Wind."));
    EXPECT_EQ(gWM.m_head, gWM.FirstSubWindow(nullptr));
}

TEST_F(WindowManagerTest, ChainRecordsArePushedOnTheirWindow) {
    Wind_t** w = WCreate(0, nullptr, nullptr, nullptr, 0, 0, 0);
    HWCH first{}, second{}, loose{};
    WChainRecordInit(&first, w, 10);
    WChainRecordInit(&second, w, 20);
    WChainRecordInit(&loose, nullptr, 30);
    EXPECT_EQ(&second, (*w)->chain);
    EXPECT_EQ(&first, second.previous);
    EXPECT_EQ(nullptr, first.previous);
    EXPECT_EQ(nullptr, loose.previous);
    EXPECT_EQ(1, second.one);
    EXPECT_EQ(20, second.value);
    EXPECT_EQ(0x48574348u, second.tag);
}

TEST_F(WindowManagerTest, OSNameIsVxWorks) {
    unsigned char name[256] = {};
    EXPECT_EQ(name, WGetOSName(name));
    EXPECT_EQ(std::string("\x07VxWorks"), std::string(reinterpret_cast<char*>(name), 8));
    EXPECT_EQ(nullptr, WGetOSName(nullptr));
}

TEST_F(WindowManagerTest, OSVersionIsThePlatformsText) {
    std::string const expected = getOSVersionString();
    unsigned char version[256] = {};
    EXPECT_EQ(version, WGetOSVersion(version));
    ASSERT_EQ(expected.size() < 255 ? expected.size() : 255u, version[0]);
    EXPECT_EQ(expected.substr(0, version[0]), std::string(reinterpret_cast<char*>(version + 1), version[0]));
    EXPECT_EQ(nullptr, WGetOSVersion(nullptr));
}

TEST_F(WindowManagerTest, ThereIsNoBrowser) {
    EXPECT_EQ(mgNotSupported, WWWOpenURLInBrowser("http://localhost/"));
    EXPECT_EQ(mgNotSupported, WWWOpenURLInBrowser(nullptr));
}

TEST_F(WindowManagerTest, ReportDescriptions) {
    CapturedReports reports;
    DebugStream("test", 1, "", kDPrintf) << DbgFmtWind(wCURWIND);
    EXPECT_EQ("[Wind wCURWIND (NULL) hostPort=NULL \"\"]", reports.last().text);
    DebugStream("test", 1, "", kDPrintf) << DbgFmtWind(wAPPWIND);
    EXPECT_EQ(0u, reports.last().text.find("[Wind wAPPWIND (0x"));
    EXPECT_NE(std::string::npos, reports.last().text.find(") hostPort=0x"));
    WEvent e{};
    e.what = 5;
    e.who = 0;
    DebugStream("test", 1, "", kDPrintf) << DbgFmtWEvent(e);
    EXPECT_EQ("[WEvent: who: [Wind (NULL) hostPort=NULL \"\"], what: 5", reports.last().text);
    e.what = 0;
    DebugStream("test", 1, "", kDPrintf) << "x" << DbgFmtWEvent(e);
    EXPECT_EQ("x", reports.last().text);
}

TEST_F(WindowManagerTest, TheFirstTeardownStepClosesTheApplicationsWindows) {
    Wind_t** a = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    Wind_t** b = WCreate(0, nullptr, Record, nullptr, 0, 0, 0);
    (*b)->setupCount = 3;
    WEvent stray{};
    stray.what = 5;
    ASSERT_EQ(mgNoErr, WQueueEvent(&stray, 0, 0));
    WMgrCloseAppWindows();
    EXPECT_EQ((std::vector<intptr_t>{kWEvDestroyed, kWEvDestroyed}), gDelivered);
    EXPECT_EQ(0, Queued());
    EXPECT_NE(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(a)));
    EXPECT_NE(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(b)));
    // The internal windows stay.
    EXPECT_TRUE(gWM.IsValidWindow(WAppWindow()));
    EXPECT_EQ(kWStyleInternal, WGetStyle(gWM.m_head));
}

TEST_F(WindowManagerTest, TheSecondTeardownStepDisposesEveryWindow) {
    Wind_t** w = WCreate(kWStylePersistent, nullptr, Record, nullptr, 0, 0, 0);
    WDestroy(WCreate(0, nullptr, nullptr, nullptr, 0, 0, 0));
    (*w)->setupCount = 2;
    WMgrCloseAppWindows();
    EXPECT_TRUE(gWM.IsValidWindow(w));
    EXPECT_EQ(mgNoErr, WMgrUninit());
    EXPECT_EQ(nullptr, gWM.m_head);
    EXPECT_EQ(nullptr, WAppWindow());
    EXPECT_EQ(0, Queued());
    EXPECT_NE(mgNoErr, DSCheckHandle(reinterpret_cast<UHandle>(w)));
}

}  // namespace ZB_FILE_LOCAL
