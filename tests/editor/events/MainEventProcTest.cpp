// The main event procedure's dispatch by event code, the engine's timers,
// the quit request of a running VI and its slot, posting and the
// application interface's answers.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "editor/ShellTestSupport.h"
#include "editor/base/AppInfo.h"
#include "editor/events/AppInterface.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/ModuleEntry.h"
#include "manager/app/DeviceManager.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "editor/shell/ShellStubs.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "support/SlotExpectations.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

// Each test starts with a handler table whose start and shutdown entries add their name to
// ServiceCalls(), so a test compares one list to see which handlers ran and in what order. The
// table, the exiting mark and the slots are shared by the process, so whatever a test changes
// there has to be put back.
class MainEventProcTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // GetMainEventHandlers() hands out the shared table itself. The copy must be taken before
        // the assignment below replaces the whole table, or TearDown would have nothing to
        // restore.
        m_saved = GetMainEventHandlers();
        GetMainEventHandlers() = {[] {
                                      ServiceCalls().push_back("AppStartUp");
                                      return MgErr{0};
                                  },
                                  [] { ServiceCalls().push_back("AppShutDown"); }};
    }
    void TearDown() override {
        GetMainEventHandlers() = m_saved;
        // The test of timer 208 leaves this mark at 1, and it would outlast that test.
        gZBClientExiting.store(0);
        ShellFixture::TearDown();
    }

    // The code goes into data[0], which is where the timer events carry their timer number. All
    // other words stay zero.
    static WEvent Event(intptr_t what, intptr_t code = 0) {
        WEvent e{};
        e.what = what;
        e.who = wAPPWIND;
        e.data[0] = code;
        return e;
    }
    // The queued events' codes, taken out of the queue.
    static std::vector<intptr_t> TakeQueued() {
        // Reading the codes empties the queue, so a test can call this once and compares the
        // complete list in queue order.
        std::vector<intptr_t> whats;
        WEvent e;
        while (WGetNextEvent(&e))
            whats.push_back(e.what);
        return whats;
    }

    MainEventHandlers m_saved{};
};

TEST_F(MainEventProcTest, StartAndShutdownEventsRunTheirHandlers) {
    Dispatch(Event(kWEvStart));
    Dispatch(Event(kWEvShutdown));
    EXPECT_EQ(ServiceCalls(), (Calls{"AppStartUp", "AppShutDown"}));
    // A null event is accepted and answered with 0.
    EXPECT_EQ(ZBMainEventProc(nullptr, 0), 0);
    // None of these codes reaches a handler: each is answered with 0, and the list checked after
    // the loop still holds just the two earlier calls.
    for (intptr_t what : {1, 2, 52, 55, -1, -3, -134, 999, 1001}) {
        WEvent e = Event(what, 29);
        EXPECT_EQ(ZBMainEventProc(&e, 0), 0) << what;
    }
    EXPECT_EQ(ServiceCalls(), (Calls{"AppStartUp", "AppShutDown"}));
}

TEST_F(MainEventProcTest, TimersReachTheirServicesOrAreAcceptedSilently) {
    Dispatch(Event(kWEvTimer, 18));
    Dispatch(Event(kWEvTimer, 19));
    Dispatch(Event(kWEvTimer, 23));
    Dispatch(Event(kWEvTimer, 200));
    // Four timers went in and two calls came out, so the other two were accepted without a service
    // call. They leave no report and no queued event either.
    EXPECT_EQ(ServiceCalls(), (Calls{"flushDCOUpdateBatch", "fppTimerTask"}));
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(Queued(), 0);
    // A number that the dispatch does not know is reported at abort level. The fixture captures
    // the report, so the test goes on and can read it.
    Dispatch(Event(kWEvTimer, 7));
    EXPECT_EQ(m_reports.last().level, kDAbort);
    EXPECT_EQ(m_reports.last().text, "out of range timers");
}

TEST_F(MainEventProcTest, TimerTwoHundredEightPostsTheQuitAndMarksTheClientExiting) {
    // The timer does not run the quit itself: it sets the mark and leaves exactly one quit request
    // in the queue for a later dispatch.
    Dispatch(Event(kWEvTimer, 208));
    EXPECT_EQ(gZBClientExiting.load(), 1);
    EXPECT_EQ(TakeQueued(), (std::vector<intptr_t>{kWEvQuitRequest}));
}

TEST_F(MainEventProcTest, AVIsQuitRequestPostsTheQuitAndStopsRunningCode) {
    // The slot has to be empty here, which is why the last line of the test writes 0 back into it.
    EXPECT_EQ(GenCallbackSlotRoutine(626), 0u);
    ASSERT_EQ(InstallShellGenCallbacks(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(626, ZBShutDown)});
    // A non-zero value, so that the 0 read after the call proves that the quit request cleared the
    // register.
    CDRegStore(77);
    // The slot yields a bare address, so it is cast to the routine's real signature before the
    // call. The null data space means that no context can refuse the request.
    std::thread execThread([] { reinterpret_cast<void (*)(DataSpace*)>(GenCallbackSlotRoutine(626))(nullptr); });
    execThread.join();
    // The value was stored on this thread and cleared on the other, so the register is shared
    // between threads.
    EXPECT_EQ(CDRegLoad(), 0u);
    WEvent e;
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(e.what, kWEvQuitRequest);
    // Posted from a thread of no execution system: deliverable at any call level.
    EXPECT_EQ(e.callLevel, -1);
    ASSERT_EQ(InstallOneSlot(626, "ZBShutDown", 0), mgNoErr);
}

// A VI's data space in a context of its own, made with the flags given.
class VIInContext {
public:
    // The order matters: the context must exist and the viContext service must answer with it
    // before the data space is made. Any error stays in the local err; the caller sees a failure
    // as a null DS().
    explicit VIInContext(uint32_t conceptionFlags) : m_saved(GetExecVIServices()) {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x05" "quiet"), binding,
                                  conceptionFlags, 0, nullptr);
        m_context->AddRef();
        s_context = m_context;
        // The lambda captures nothing, so it reaches the context through the static member. Two
        // objects alive at once would therefore share the later one's context, and the tests keep
        // each in its own block.
        GetExecVIServices().viContext = [](VirtualInstrument const*) { return s_context; };
        MgErr err = mgNoErr;
        m_ds = DataSpace::CreateDefault(&err, &m_vi, 8, static_cast<int32_t>(sizeof(DSHeader)), nullptr);
    }
    // The data space goes first, while the service still answers with its context. Then the
    // services are restored and the reference from the constructor is given up. The VI is a member
    // and is destroyed after this body, so it outlives its data space.
    ~VIInContext() {
        DataSpace::Free(m_ds);
        GetExecVIServices() = m_saved;
        m_context->ReleaseRef();
        ZBContext::ProcessDelayedUnInits();
    }
    // A copy would free the same data space and release the same reference a second time.
    VIInContext(VIInContext const&) = delete;
    VIInContext& operator=(VIInContext const&) = delete;

    DataSpace* DS() const { return m_ds; }

private:
    static inline ZBContext* s_context = nullptr;
    ExecVIServices m_saved;
    ZBContext* m_context = nullptr;
    std::unique_ptr<VirtualInstrument> m_viOwned = NewTestVI(reinterpret_cast<unsigned char const*>("\x02" "vi"));
    // Must stay declared after m_viOwned, because members are initialised in declaration order and
    // this one dereferences the pointer.
    VirtualInstrument& m_vi = *m_viOwned;
    DataSpace* m_ds = nullptr;
};

TEST_F(MainEventProcTest, AContextWithFlag0x10IgnoresTheQuitRequestsOfItsVIs) {
    {
        // The two blocks differ only in bit 0x10: 0x11 here, 0x1 below. Any difference in the
        // outcome therefore comes from that bit.
        VIInContext quiet(0x10 | 0x1);
        ASSERT_NE(quiet.DS(), nullptr);
        CDRegStore(5);
        ZBShutDown(quiet.DS());
        EXPECT_EQ(Queued(), 0);
        EXPECT_EQ(CDRegLoad(), 5u);
    }
    {
        // The register still holds the 5 that the ignored request left in place, so the 0 expected
        // below is the work of this call.
        VIInContext other(0x1);
        ZBShutDown(other.DS());
        EXPECT_EQ(Queued(), 1);
        EXPECT_EQ(CDRegLoad(), 0u);
    }
}

TEST_F(MainEventProcTest, AnInternalMessageIsPostedWithItsArgumentsAndDroppedWhenEqual) {
    // The second post equals the first and is dropped, yet it still returns mgNoErr. The third
    // differs only in its fifth argument, 6 instead of 5, and is kept, which makes two events.
    ASSERT_EQ(WPostZBMessage(-2, 29, 1, 2, 3, 4, 5, 1, 0, 0), mgNoErr);
    ASSERT_EQ(WPostZBMessage(-2, 29, 1, 2, 3, 4, 5, 1, 0, 0), mgNoErr);
    ASSERT_EQ(WPostZBMessage(-2, 29, 1, 2, 3, 4, 6, 1, 0, 0), mgNoErr);
    EXPECT_EQ(Queued(), 2);
    WEvent e;
    ASSERT_TRUE(WGetNextEvent(&e));
    EXPECT_EQ(e.what, kWEvZBMessage);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.callLevel, 0);
    // data[0] holds the message number and data[1] to data[5] the arguments, so the words read 29,
    // 1, 2, 3, 4, 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(e.data[i], i == 0 ? 29 : i) << i;
}

TEST_F(MainEventProcTest, APostedProcedureRunsWithItsArgumentsAndItsHoldBack) {
    // Static, because the two procedures are passed as plain functions and cannot capture. They
    // are set again below so that a repeated run starts from the same state.
    static bool s_hold;
    static std::vector<intptr_t> s_args;
    s_hold = true;
    s_args.clear();
    auto const proc = [](intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
        s_args = {a, b, c, d};
        return 0;
    };
    // Holds back only when its first argument is 1, which also shows that the hold procedure
    // receives the posted arguments.
    auto const hold = [](intptr_t a, intptr_t, intptr_t, intptr_t) { return s_hold && a == 1 ? 1 : 0; };
    ASSERT_EQ(WPostUserProc(proc, 0, 0, 1, 2, 3, 4, -1, hold), mgNoErr);
    // Two rounds leave the procedure waiting without losing it; the round after s_hold is cleared
    // runs it.
    Pump(2);
    EXPECT_TRUE(s_args.empty());
    s_hold = false;
    Pump();
    EXPECT_EQ(s_args, (std::vector<intptr_t>{1, 2, 3, 4}));
}

TEST_F(MainEventProcTest, TheApplicationInterfaceAnswersFromTheRecord) {
    ShellAppInterface& app = *ZBMGAppInterfaceGet();
    AppInfoSetAppFileName("/c/apps/x");
    AppInfoSetPrefName("prefs");
    AppInfoSetAppModDateString("today");
    EXPECT_STREQ(app.GetAppFileName(), "/c/apps/x");
    // Compares pointers, not text: the interface hands out the record's own field, so a later
    // change of the record shows through it.
    EXPECT_EQ(app.GetAppFileName(), GetAppInfo()->appFileName);
    EXPECT_STREQ(app.GetPrefName(), "prefs");
    EXPECT_STREQ(app.GetDDEServiceName(), "");
    EXPECT_STREQ(app.GetAppModDateString(), "today");
    EXPECT_STREQ(app.GetAppVersStr(), gZBVersionStr);
    EXPECT_EQ(app.GetAppVers(), 0x08208002u);
    EXPECT_TRUE(app.GetIsTopLevel());
    EXPECT_TRUE(app.GetIsRunTime());
    EXPECT_FALSE(AppInfoIsHostedClient(GetAppInfo()));
    // The first byte is the length, here 2 for the two letters after it. The call must leave it
    // unchanged.
    unsigned char text[4] = {2, 'a', 'b', 0};
    EXPECT_EQ(app.GetApplicationString(1, text, nullptr), 1);
    EXPECT_EQ(text[0], 2);
    EXPECT_EQ(AppStartAsClient(), mgNoErr);
    // Callers that need an answer where nothing can be done on this target.
    EXPECT_EQ(InstallFDFilter(nullptr), 53);
    EXPECT_EQ(LocateFileUIHook(nullptr), 1);
    EXPECT_EQ(PromptForFileStub(nullptr), 1);
    // A name that does not fit is cut to the field.
    std::string const longName(300, 'n');
    AppInfoSetPrefName(longName.c_str());
    EXPECT_EQ(std::string(app.GetPrefName()), longName.substr(0, 255));
    // Null empties a field. The record is shared by the process, so this also keeps the names out
    // of later tests.
    AppInfoSetAppFileName(nullptr);
    AppInfoSetPrefName(nullptr);
    AppInfoSetAppModDateString(nullptr);
    EXPECT_STREQ(app.GetAppFileName(), "");
}

}  // namespace ZB_FILE_LOCAL
