/*
 * Follows a context through reference counting, delayed destruction, naming, the exchange of its
 * execution behaviour and its configuration. Giving back the last plain reference marks the
 * context and puts it into gCtxtQueue; ProcessDelayedUnInits later destroys it unless it was taken
 * again, so the tests call that step themselves. When an application reference goes last, the
 * close is first posted and waits for RunPosted. Services fills entries of GetContextServices()
 * and records the calls, and CountingBehavior counts its calls and live instances. The fixture
 * expects no context, queue entry or behaviour to be left over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/TargetCfgAccess.h"
#include "context/app/ZBContextBinding.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/format/ZBExcept.h"
#include "manager/path/PathText.h"

namespace ZB_FILE_LOCAL {

// A behaviour that counts its calls and its live instances.
class CountingBehavior : public TargetExecBehavior {
public:
    CountingBehavior() { ++s_live; }
    ~CountingBehavior() override { --s_live; }

    // A test can set initAnswer to make the installation fail.
    MgErr Initialize(ZBContext*, int32_t, int32_t) override { return initAnswer; }
    MgErr Uninitialize() override { return mgNoErr; }
    MgErr DownloadApp(DownLoadableLinkObj*, unsigned char, IzbContextDownloadNotify*) override { return Hit(); }
    MgErr CanDoRunCommand(VirtualInstrument*) override { return Hit(); }
    MgErr DoRunCommand(VirtualInstrument*, int32_t, int32_t) override { return Hit(); }
    void DoFreeRunCommand(VirtualInstrument*, unsigned char) override { Hit(); }
    MgErr DoResetCommand(VirtualInstrument*, unsigned char) override { return Hit(); }
    void DoPauseCommand(VirtualInstrument*) override { Hit(); }
    MgErr ForceCompile(VirtualInstrument*, unsigned char) override { return Hit(); }
    MgErr DoFPCloseCommand(VirtualInstrument*) override { return Hit(); }
    MgErr Go(DataSpace*) override { return Hit(); }
    void Resume(VirtualInstrument*) override { Hit(); }
    void Reset(DataSpace*, int32_t) override { Hit(); }
    void Retry(VirtualInstrument*) override { Hit(); }
    MgErr ResetVI(DataSpace*, int32_t) override { return Hit(); }
    FPObserver* GenerateLocalFPObserver(VirtualInstrument*) override { return nullptr; }
    int32_t SupportsZIdavozos() override { return 0; }
    RTProtocol* GetRTProtocol() override { return protocol; }

    MgErr initAnswer = mgNoErr;
    // Borrowed: the behaviour never deletes it, so the test keeps it alive while it is set.
    RTProtocol* protocol = nullptr;
    // Atomic because one test calls the behaviour from several threads at once.
    std::atomic<int32_t> hits{0};
    // Shared by all tests; TearDown expects it back at 0, which shows that the contexts released
    // every behaviour they took.
    static inline std::atomic<int32_t> s_live{0};

private:
    MgErr Hit() {
        ++hits;
        // An arbitrary answer that tells a forwarded call apart from the context's own error
        // codes.
        return 5;
    }
};

// Installs a behaviour into the context (the context takes its reference).
void Install(ZBContext* context, TargetExecBehavior* behavior) {
    // SetTargetExecBehavior takes the address of a pointer, so the argument needs a variable of
    // its own.
    TargetExecBehavior* holder = behavior;
    context->SetTargetExecBehavior(&holder, 0);
}

// The linker's close operation and the services of the layers above, as the
// context uses them.
class Services : public ServicesDouble<Services, ContextServices, GetContextServices> {
public:
    Services() {
        ContextServices& s = GetContextServices();
        // These lambdas capture nothing and reach the object through s_current.
        s.closeOpInProgress = [] { return s_current->inCloseOp; };
        s.startCloseOp = [](int32_t, int32_t, int32_t) {
            s_current->inCloseOp = true;
            ++s_current->started;
            return MgErr{mgNoErr};
        };
        s.finishCloseOp = [](int32_t) {
            s_current->inCloseOp = false;
            ++s_current->finished;
        };
        s.anyVIActive = [](ZBContext*) { return s_current->busy; };
        s.registerServiceName = [](int32_t reg, uint16_t port, LStr const* const* name) {
            // One line per call in the form "connection port name", for example "1 3363 Custom".
            s_current->published.push_back(std::to_string(reg) + " " + std::to_string(port) + " " + TextOf(name));
            return MgErr{mgNoErr};
        };
        s.postUserProc = [](WPostedProc proc, int32_t, int32_t, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                            int32_t, WPostedProc) {
            // Recorded instead of run, so that a test can look at the state between posting and
            // execution.
            s_current->posted.push_back({proc, a1, a2, a3, a4});
            return MgErr{mgNoErr};
        };
    }
    // Runs the posted procedures.
    void RunPosted() {
        // Taken out of the member first: a procedure that posts again then adds to the new list
        // and does not disturb the loop.
        auto calls = std::move(posted);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        posted.clear();
        for (auto const& c : calls)
            c.proc(c.a1, c.a2, c.a3, c.a4);
    }
    struct Posted {
        WPostedProc proc;
        intptr_t a1, a2, a3, a4;
    };
    bool inCloseOp = false;
    bool busy = false;
    int started = 0;
    int finished = 0;
    std::vector<std::string> published;
    std::vector<Posted> posted;
};

class ZBContextTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // The queue must be up before the chain is built, and TearDown closes it only after the
        // chain is gone.
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
    }
    void TearDown() override {
        // The chain goes first, since the checks below ask what is left once it has closed its
        // contexts.
        m_chain.reset();
        EXPECT_TRUE(ZBContextList().Empty());
        EXPECT_TRUE(gCtxtQueue.empty());
        EXPECT_EQ(CountingBehavior::s_live.load(), 0);
        WEventQueueInit(0);
        ContextTest::TearDown();
    }
    ZBContext* Main() { return m_chain->context; }

    // Declared before m_chain and therefore destroyed after it, so a context that is released late
    // still finds the services installed.
    Services m_services;
    std::unique_ptr<ContextChain> m_chain;
};

TEST_F(ZBContextTest, ConstructionFailuresSayWhy) {
    ZBContextBindingHolder none;
    try {
        new ZBContext(m_chain->process, PStrOf("X").data(), none, nullptr);
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (ZBExcept const& e) {
        EXPECT_EQ(e.err(), kContextNoNameErr);
        // Searches within the text because what() may carry more than this sentence. The message
        // names both conditions, although only the binding is missing here.
        EXPECT_NE(std::string(e.what()).find(
                      "THROW ZBContext::ConstructZBContext() Non zero length name and non-null cntxtBinding info"),
                  std::string::npos);
    }
}

TEST_F(ZBContextTest, ReleaseToZeroQueuesOnceInsideACloseOperation) {
    ZBContext* c = m_chain->AddContext("Second");
    // The chain's single reference is returned, but the object stays until the queue is processed,
    // which is why it can still be asked about its mark.
    EXPECT_EQ(c->ReleaseRef(), 0);
    EXPECT_TRUE(c->IsMarkedForDestruction());
    // No close operation was in progress, so the release opened one and closed it again.
    EXPECT_EQ(m_services.started, 1);
    EXPECT_EQ(m_services.finished, 1);
    // Changed: a second release at a total of 0 does not queue it again.
    EXPECT_EQ(c->ReleaseRef(), 0);
    EXPECT_EQ(gCtxtQueue.size(), 1u);
    // The actual destruction happens here; from now on c may only be compared, not used.
    EXPECT_EQ(ZBContext::ProcessDelayedUnInits(), mgNoErr);
    EXPECT_FALSE(ZBContextIsValid(c));
    EXPECT_TRUE(gCtxtQueue.empty());
}

TEST_F(ZBContextTest, AStaleQueueEntryNeverReachesANewContext) {
    ZBContext* c = m_chain->AddContext("Second");
    c->ReleaseRef();
    ASSERT_EQ(gCtxtQueue.size(), 1u);
    // Takes the steps of the queue by hand, while the queue still has an entry for this context.
    c->UnInit();
    delete c;  // deleted outside the queue: its entry goes with it
    EXPECT_TRUE(gCtxtQueue.empty());
    // The allocator may hand out the address just freed. A leftover entry would then match this
    // context and destroy it in the call below.
    ZBContext* reused = m_chain->AddContext("Third");
    EXPECT_EQ(ZBContext::ProcessDelayedUnInits(), mgNoErr);
    EXPECT_TRUE(ZBContextIsValid(reused));
    EXPECT_FALSE(reused->IsMarkedForDestruction());
}

TEST_F(ZBContextTest, TakenAgainWhileQueuedSurvives) {
    ZBContext* c = m_chain->AddContext("Second");
    c->ReleaseRef();
    // The context is marked and queued but still alive, so it may be taken again.
    c->AddRef();
    EXPECT_EQ(ZBContext::ProcessDelayedUnInits(), mgNoErr);
    EXPECT_TRUE(ZBContextIsValid(c));
    EXPECT_TRUE(gCtxtQueue.empty());
    // Processing drops the entry and clears the queued state even though the context survives.
    EXPECT_FALSE(c->IsQueued());
}

TEST_F(ZBContextTest, ApplicationReferencesKeepItAlive) {
    // The jar that issues application references must exist before the first cookie is asked for.
    ASSERT_EQ(gAppRefJar.Create(), mgNoErr);
    ZBContext* c = m_chain->AddContext("Second");
    const uint32_t ref = NewAppRefCookie(&c->App());
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(c->AddAppServerIncDecMethodRefCount(), 1);
    EXPECT_EQ(c->ReleaseRef(), 0);
    EXPECT_FALSE(c->IsMarkedForDestruction());
    // The plain count is 0, but one method reference and one application reference give a total of
    // 2, so the context is not marked.
    EXPECT_EQ(c->TotalRefCnt(), 2);
    EXPECT_EQ(c->ReleaseAppServerIncDecMethodRefCount(), 0);
    EXPECT_TRUE(m_services.posted.empty());  // an application reference remains
    // This was the last reference of any kind. The close is posted rather than carried out inside
    // the release.
    EXPECT_EQ(c->App().ReleaseAppRef(RefWord<ZBAppReference_t>(ref)), mgNoErr);
    ASSERT_EQ(m_services.posted.size(), 1u);
    EXPECT_EQ(m_services.posted[0].proc, &ZBContext::PostedCloseZBContext);
    m_services.RunPosted();
    // The posted procedure only queues the context; destroying it is still left to
    // ProcessDelayedUnInits.
    EXPECT_EQ(gCtxtQueue.size(), 1u);
    // Marked for destruction: no more application-server references.
    EXPECT_EQ(c->AddAppServerIncDecMethodRefCount(), 0);
    EXPECT_TRUE(m_reports.contains("is marked for destruction hence can not increment IncDecMethodRefCnt"));
    // The refused call above added nothing, so the count remains at 0 here too.
    EXPECT_EQ(c->ReleaseAppServerIncDecMethodRefCount(), 0);
    ZBContext::ProcessDelayedUnInits();
    EXPECT_FALSE(ZBContextIsValid(c));
    // A posted close may arrive after its context is gone. It gets the address as a plain integer
    // and must answer 0.
    EXPECT_EQ(ZBContext::PostedCloseZBContext(reinterpret_cast<intptr_t>(c), 0, 0, 0), 0);
    gAppRefJar.Dispose();
}

TEST_F(ZBContextTest, CountsLogWhenNitPicking) {
    gNitPickCntxtRefs = 1;
    // The chain already holds one reference, so the two calls go to 2 and back to 1 without
    // destroying anything.
    Main()->AddRef();
    Main()->ReleaseRef();
    // The switch is global, so it is turned off again before other contexts are touched.
    gNitPickCntxtRefs = 0;
    EXPECT_TRUE(m_reports.contains("*---: Main Application Instance::AddRef() to new m_RefCnt = 2"));
    EXPECT_TRUE(m_reports.contains("*---: Main Application Instance::ReleaseRef() to new m_RefCnt = 1"));
    EXPECT_TRUE(m_reports.contains(
        "*--- Main Application Instance::TotalRefCnt=1 = m_RefCnt=1 + AppServerIncDecRefMethodCount=0 + AppRefCount=0"));
    // A release at 0 is reported and stays at 0, so the count never becomes negative.
    EXPECT_EQ(Main()->ReleaseAppServerIncDecMethodRefCount(), 0);
    EXPECT_TRUE(m_reports.contains("App Server Ref Cnt < 0"));
}

TEST_F(ZBContextTest, RenamesPathsAndServiceNames) {
    ZBContext* sibling = m_chain->AddContext("Sibling");
    // Until one is configured, the service name is derived from the context's name and follows its
    // renames.
    EXPECT_EQ(TextOf(Main()->GetServiceName()), "Main Application Instance/VI Server");
    // Its own current name is not a duplicate, whereas the sibling's name is refused with 1 and
    // changes nothing.
    EXPECT_EQ(Main()->SetName(Main()->GetName()), mgNoErr);
    EXPECT_EQ(Main()->SetName(sibling->GetName()), 1);
    EXPECT_EQ(TextOf(Main()->GetName()), "Main Application Instance");
    EXPECT_EQ(Main()->SetName(PStrOf("Renamed").data()), mgNoErr);
    EXPECT_EQ(TextOf(Main()->GetServiceName()), "Renamed/VI Server");

    Path_t** path = nullptr;
    Main()->GetPath(&path);
    // The 300 spaces give the path text room to be written in.
    OwnedLStr text = LStrOf(std::string(300, ' '));
    ASSERT_EQ(FPathToText(path, *text), mgNoErr);
    EXPECT_EQ(TextOf(text.get()), "/Default ZBSystem/localhost/Zembrol/Renamed");
    // GetPath leaves the path with the caller, who has to dispose of it.
    FDisposePath(path);

    // Unchanged and empty names are consumed without effect.
    LStr** same = LStrOf("Renamed/VI Server").release();
    // The call takes over the string and sets the caller's pointer to null even when there is
    // nothing to change.
    EXPECT_EQ(Main()->SetServiceName(&same), mgNoErr);
    EXPECT_EQ(same, nullptr);
    LStr** empty = LStrOf("").release();
    EXPECT_EQ(Main()->SetServiceName(&empty), mgNoErr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_TRUE(m_services.published.empty());

    // A configured name is republished while the listener is open and does
    // not follow renames.
    Main()->Listener().connection = 1;
    Main()->Listener().port = 3363;
    LStr** configured = LStrOf("Custom").release();
    EXPECT_EQ(Main()->SetServiceName(&configured), mgNoErr);
    EXPECT_EQ(configured, nullptr);
    // The old name goes out first with connection 0 and port 0, then the new one with the open
    // listener's connection and port.
    EXPECT_EQ(m_services.published, (std::vector<std::string>{"0 0 Renamed/VI Server", "1 3363 Custom"}));
    EXPECT_EQ(Main()->SetName(PStrOf("Again").data()), mgNoErr);
    EXPECT_EQ(TextOf(Main()->GetServiceName()), "Custom");
    // The 1 stood for no real connection, so it is taken back before the context is closed.
    Main()->Listener().connection = 0;
}

TEST_F(ZBContextTest, ForwardingWithoutABehaviour) {
    ZBContext* c = Main();
    struct Row {
        char const* name;
        std::function<MgErr()> call;
        MgErr expected;
    };
    // The two run commands answer 1000 and the others kContextNoExecErr. Resume returns nothing,
    // so the comma expression supplies a 0 and the row checks its report alone.
    const std::vector<Row> rows = {
        {"DownloadApp", [&] { return c->DownloadApp(nullptr, 0, nullptr); }, kContextNoExecErr},
        {"CanDoRunCommand", [&] { return c->CanDoRunCommand(nullptr); }, 1000},
        {"DoRunCommand", [&] { return c->DoRunCommand(nullptr, 0, 0); }, 1000},
        {"DoResetCommand", [&] { return c->DoResetCommand(nullptr, 0); }, kContextNoExecErr},
        {"ForceCompile", [&] { return c->ForceCompile(nullptr, 0); }, kContextNoExecErr},
        {"DoFPCloseCommand", [&] { return c->DoFPCloseCommand(nullptr); }, kContextNoExecErr},
        {"Go", [&] { return c->Go(nullptr); }, kContextNoExecErr},
        {"ResetVI", [&] { return c->ResetVI(nullptr, 0); }, kContextNoExecErr},
        {"Resume", [&] { return c->Resume(nullptr), MgErr{0}; }, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        m_reports.clear();
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_EQ(m_reports.last().text, "Missing Execution Interface!!");
        EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    }
    m_reports.clear();
    // Unlike the commands above, these queries fall back to a default without any report.
    EXPECT_EQ(c->RTProtoServer(), 0);
    EXPECT_EQ(c->GetRTProtocol(), nullptr);
    EXPECT_EQ(c->IsRemoteExecution(), 1);
    EXPECT_EQ(c->SupportsZIdavozos(), 1);
    EXPECT_EQ(m_reports.count(), 0u);
    EXPECT_EQ(c->CfgGetPrefFilePath(nullptr), 20);
}

// Replaces the context's behaviour from inside a nested event loop.
struct NestedReplace {
    ZBContext* context;
    TargetExecBehavior* next;
    // Neither start value is one the test expects, so it also notices if Inner never runs.
    MgErr result = -1;
    bool atRoot = true;

    // Posted procedures take integers, so the object travels as self. Inner runs in the nested
    // loop and tries the replacement from there.
    static int32_t Inner(intptr_t self, intptr_t, intptr_t, intptr_t) {
        auto* r = reinterpret_cast<NestedReplace*>(self);
        r->atRoot = WIsAtRootLevel();
        TargetExecBehavior* holder = r->next;
        r->result = r->context->SetTargetExecBehavior(&holder, 0);
        return 0;
    }
    // Itself run by the test's main loop, it posts Inner and starts a second loop, so Inner is
    // handled one level below the root.
    static int32_t Outer(intptr_t self, intptr_t, intptr_t, intptr_t) {
        WPostProc(Inner, 0, 0, self, 0, 0, 0, nullptr);
        WMainLoop(0, 0);
        return 0;
    }
};

TEST_F(ZBContextTest, ReplacingTheBehaviourWhileVIsRun) {
    int resets = 0;
    // The service lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static int* s_resets;
    s_resets = &resets;
    GetContextServices().resetActiveVIs = [](ZBContext*, int32_t) {
        ++*s_resets;
        return MgErr{mgNoErr};
    };
    Install(Main(), new CountingBehavior);
    EXPECT_EQ(Main()->Go(nullptr), 5);
    // From here anyVIActive answers true, and replacing the behaviour has to deal with running
    // VIs.
    m_services.busy = true;

    // At the root loop the running VIs are reset at once.
    ASSERT_TRUE(WIsAtRootLevel());
    auto* second = new CountingBehavior;
    TargetExecBehavior* holder = second;
    EXPECT_EQ(Main()->SetTargetExecBehavior(&holder, 0), mgNoErr);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Main()->GetExecBehavior(), second);
    // The first behaviour is already destroyed, as the context held its last reference.
    EXPECT_EQ(CountingBehavior::s_live.load(), 1);

    // In a nested loop the replacement is posted to the main event procedure.
    static WEvent s_posted;
    static intptr_t s_args;
    GetContextServices().postEventNested = [](WEvent* event, int32_t a, int32_t b, int32_t c) {
        s_posted = *event;
        // Packs the three arguments into one number; the 110 expected below stands for 1, 1 and 0.
        s_args = a * 100 + b * 10 + c;
        return WPostEventInLoop(event, 1, 0);
    };
    NestedReplace r{Main(), new CountingBehavior};
    WPostProc(NestedReplace::Outer, 0, 0, reinterpret_cast<intptr_t>(&r), 0, 0, 0, nullptr);
    WMainLoop(0, 0);
    EXPECT_FALSE(r.atRoot);
    // The code means that the reset was left to an event, not that the replacement failed: the new
    // behaviour is already in place and resets still stands at 1.
    EXPECT_EQ(r.result, kContextPostedErr);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Main()->GetExecBehavior(), r.next);
    EXPECT_EQ(s_args, 110);
    EXPECT_EQ(s_posted.what, kContextEvent);
    EXPECT_EQ(s_posted.who, -2);
    EXPECT_EQ(s_posted.data[0], kContextEventBehaviorReplaced);
    EXPECT_EQ(s_posted.data[1], reinterpret_cast<intptr_t>(Main()));
    WEvent event = {};
    // Takes the posted event out again, so the purge below counts only the events added after it.
    ASSERT_TRUE(WGetNextEvent(&event));
    EXPECT_EQ(event.what, kContextEvent);

    // The context's events go with it.
    for (intptr_t command : {kContextEventBehaviorReplaced, kContextEventGoOnline}) {
        event.data[0] = command;
        ASSERT_EQ(WPostEventInLoop(&event, 0, 0), mgNoErr);
    }
    // The third event names no context, so the purge must leave it in the queue and answer 2.
    event.data[1] = 0;
    ASSERT_EQ(WPostEventInLoop(&event, 0, 0), mgNoErr);
    EXPECT_EQ(WPurgeEvents(PurgeZBContextEvents, reinterpret_cast<intptr_t>(Main())), 2);
    // Cleared so that the chain can close without VIs that seem to be running.
    m_services.busy = false;
}

TEST_F(ZBContextTest, AFailedInitializeLeavesNoBehaviour) {
    auto* bad = new CountingBehavior;
    bad->initAnswer = 9;
    TargetExecBehavior* holder = bad;
    try {
        Main()->SetTargetExecBehavior(&holder, 0);
        FAIL();
    } catch (ZBExcept const& e) {
        EXPECT_EQ(e.err(), 9);
    }
    // The context had taken the only reference, so the failed behaviour is destroyed and the
    // pointer bad is no longer usable.
    EXPECT_EQ(Main()->GetExecBehavior(), nullptr);
    EXPECT_EQ(CountingBehavior::s_live.load(), 0);
}

TEST_F(ZBContextTest, ForwardingWhileTheBehaviourIsReplaced) {
    ZBContext* c = Main();
    Install(c, new CountingBehavior);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                c->Go(nullptr);
                c->DoRunCommand(nullptr, 0, 0);
                c->IsRemoteExecution();
                ++calls;
            }
        });
    // Waits for four finished rounds in total, not one per thread, so that calls are already
    // flowing when the replacing starts.
    while (calls.load() < 4)
        std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) {
        // Another thread may be inside the old behaviour at this moment; it must live until that
        // call has left it.
        Install(c, new CountingBehavior);
        std::this_thread::yield();
    }
    stop = true;
    // The threads use c and the locals of this test, so they are joined before anything is
    // counted.
    for (std::thread& t : threads)
        t.join();
    EXPECT_GT(calls.load(), 0);
    // Of the 1001 behaviours installed only the last remains.
    EXPECT_EQ(CountingBehavior::s_live.load(), 1);
    // Installing null removes the behaviour without putting a new one in its place.
    TargetExecBehavior* none = nullptr;
    c->SetTargetExecBehavior(&none, 0);
    EXPECT_EQ(CountingBehavior::s_live.load(), 0);
}

// Changed rows: the debug server stays off unless configured, also for an
// active context.
TEST_F(ZBContextTest, DebugServerDefaults) {
    const uint32_t own = 0x0A000105;
    gContextConfigDefaults.InitDefaultsFor(&own);
    struct Row {
        char const* name;
        std::function<void(TestConfig&)> set;
        int32_t enabled;
        std::vector<std::string> access;
    };
    // Without an access list the local host alone is let in, even when the server is on; the list
    // has to be set explicitly to open it to all.
    const std::vector<Row> rows = {
        {"no configuration", [](TestConfig&) {}, 0, {"+127.0.0.1"}},
        {"off", [](TestConfig& t) { t.SetBoolean("DebugServerEnabled", false); }, 0, {"+127.0.0.1"}},
        {"on", [](TestConfig& t) { t.SetBoolean("DebugServerEnabled", true); }, 1, {"+127.0.0.1"}},
        {"open to all",
         [](TestConfig& t) {
             t.SetBoolean("DebugServerEnabled", true);
             t.SetStrList("DebugServerAccess", {"+*"});
         },
         1,
         {"+*"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestConfig config;
        row.set(config);
        ZBContext* c = m_chain->AddContext(row.name, CfgGlobalAccess());
        EXPECT_TRUE(c->IsActive());
        EXPECT_EQ(c->Config().debugServerEnabled, row.enabled);
        std::vector<std::string> items;
        // Walks the packed list member by member, so the comparison covers both the entries and
        // their order.
        for (CPStrCursor cur(*c->Config().debugAccess, SIZE_MAX); !cur.AtEnd(); cur.Next())
            items.push_back(TextOf(cur.Member()));
        EXPECT_EQ(items, row.access);
        ContextChain::CloseContext(c);
    }
    // Ends the changed global and builds a default one in the same storage. Both steps belong
    // together, because the program destroys this object once more at exit.
    gContextConfigDefaults.~ContextConfig();
    new (&gContextConfigDefaults) ContextConfig;
}

TEST_F(ZBContextTest, RealTimeCfgAccessNeedsALiveProtocol) {
    ZBContext* c = m_chain->AddContext("RT app");
    auto* behavior = new CountingBehavior;
    Install(c, behavior);
    IRTCfgAccess access(nullptr, c);
    int32_t difference = 3;
    // The context is valid and has a behaviour, but GetRTProtocol() still answers null.
    EXPECT_EQ(access.Apply(), mgArgErr) << "a behaviour without protocol";
    RTProtocol protocol(3079, nullptr);
    behavior->protocol = &protocol;
    EXPECT_EQ(access.Apply(), mgNoErr);
    EXPECT_EQ(access.Update(), mgNoErr);
    EXPECT_EQ(access.Compare(difference), mgNoErr);
    EXPECT_EQ(difference, 0);
    // The pointer is still set, so it is this check alone that makes Apply refuse.
    GetContextServices().isValidRTProtocol = [](RTProtocol const*) { return false; };
    EXPECT_EQ(access.Apply(), mgArgErr) << "a protocol that is gone";
    GetContextServices().isValidRTProtocol = nullptr;
    behavior->protocol = nullptr;
    ContextChain::CloseContext(c);
    difference = 3;
    // access still holds the address of the closed context and has to notice that it is no longer
    // valid.
    EXPECT_EQ(access.Apply(), mgArgErr);
    EXPECT_EQ(access.Update(), mgArgErr);
    EXPECT_EQ(access.Compare(difference), mgArgErr);
    // Compare sets the result to 0 even when it fails; the 3 set above makes that visible.
    EXPECT_EQ(difference, 0);
    IFPGACfgAccess fpga(nullptr, c);
    EXPECT_EQ(fpga.Apply(), mgArgErr);
    // No behaviour was installed into Main(), yet this succeeds: unlike the real-time access, it
    // needs no protocol, just a context that is still valid.
    IFPGACfgAccess live(nullptr, Main());
    EXPECT_EQ(live.Apply(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
