/*
 * Brings the context hierarchy up and down and checks what start-up makes, in which order and
 * under which names, and that shutdown or a failed start leaves nothing behind. Configuration,
 * application files and service hooks have to be in place before InitZBContexts, which acts on
 * them. The results are read from the start-up reports, the global objects and
 * gCreateNewZBContextList. The last tests open and close single contexts on a hierarchy that is
 * already running.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "context/app/ContextCInterface.h"
#include "context/app/ContextConfig.h"
#include "context/app/ContextListIter.h"
#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/support/StartupTestSupport.h"
#include "context/target/ContextLink.h"
#include "context/target/ZBTarget.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "support/LiveHandles.h"

namespace ZB_FILE_LOCAL {

class ContextStartupTest : public StartupTest {
protected:
    // The start-up trace: each object made, in order.
    std::vector<std::string> Trace() const {
        std::vector<std::string> trace;
        // Addresses differ from run to run, so they are cut out together with a leading space,
        // parentheses and a trailing comma: "node (0x1f), x" becomes "node x".
        static const std::regex kAddress(" ?\\(?0x[0-9a-f]+\\)?,?");
        // The prefix "InitZBContexts: " is 16 characters long, hence substr(16); reports from
        // other sources are passed over.
        for (CapturedReport const& r : m_reports.all())
            if (r.text.rfind("InitZBContexts: ", 0) == 0)
                trace.push_back(std::regex_replace(r.text.substr(16), kAddress, ""));
        return trace;
    }
    static std::vector<std::string> Names(std::vector<ZBContext*> const& contexts) {
        std::vector<std::string> names;
        for (ZBContext* c : contexts)
            names.push_back(TextOf(c->GetName()));
        return names;
    }
    // Joins the files with semicolons in the given order, so {"/x", "/y"} is stored as "/x;/y". An
    // empty list clears the setting again.
    void LaunchApps(std::vector<std::string> const& files) {
        std::string list;
        for (std::string const& f : files)
            list += (list.empty() ? "" : ";") + f;
        std::vector<unsigned char> text = PStrOf(list);
        m_config.SetPString("AutoLaunchApps", list);
    }
};

TEST_F(ContextStartupTest, BuildsTheStandardHierarchyInOrderAndReleasesItAll) {
    std::vector<intptr_t> posted;
    // The hook below is a plain function pointer, so its lambda can't capture. It reaches the
    // local vector through this static pointer, which is set anew on each run.
    static std::vector<intptr_t>* s_posted;
    s_posted = &posted;
    GetContextServices().postUserProc = [](WPostedProc proc, int32_t, int32_t, intptr_t a1, intptr_t, intptr_t,
                                           intptr_t, int32_t level, WPostedProc) {
        EXPECT_EQ(proc, &ZBContext::InitRemoteDebugProtocolProc);
        EXPECT_EQ(level, 1);
        s_posted->push_back(a1);
        return MgErr{mgNoErr};
    };
    WriteAppFile("/c/apps/a.ini", "url=AppA\n");
    WriteAppFile("/c/apps/b.ini", "url=AppB\n");
    LaunchApps({"/c/apps/a.ini", "/c/apps/b.ini"});
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    // The applications are opened from the end of the list, so AppB comes before AppA although
    // a.ini is listed first. Each takes its name from the url line of its file.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"system ZBSystem{\"Default ZBSystem\"}",
                                                 "machine node [CompNode \"localhost\"]",
                                                 "process [ZBProcess \"Zembrol\"]",
                                                 "main context [ZBContext \"Main Application Instance\"]",
                                                 "system ZBSystem{\"ZB Remote Panels\"}",
                                                 "context [ZBContext \"QL.ZB.Editor\"]",
                                                 "context [ZBContext \"QL.ZB.AutoLaunch\"]",
                                                 "context [ZBContext \"AppB\"]", "context [ZBContext \"AppA\"]"}));
    EXPECT_EQ(TextOf(gDefaultZBSystem->Name()), "Default ZBSystem");
    EXPECT_EQ(TextOf(gFPZBSystem->Name()), "ZB Remote Panels");
    EXPECT_EQ(TextOf(gLocalHost->GetZBTarget()->ClassName()), "RT");
    EXPECT_EQ(gMyComputerZBContext->GetOwner(), gDefaultZBProcess);
    EXPECT_EQ(gMyComputerZBContext->Config().tcpPort, kTCPPortDefault);
    // Of all the contexts made, only the main one posts the remote debug procedure, once, with
    // itself as the argument.
    EXPECT_EQ(posted, (std::vector<intptr_t>{reinterpret_cast<intptr_t>(gMyComputerZBContext)}));
    EXPECT_EQ(Names(gCreateNewZBContextList), (std::vector<std::string>{"AppB", "AppA"}));
    EXPECT_EQ(GetUnknownZBContext(), gMyComputerZBContext);
    EXPECT_EQ(TextOf(GetDefaultZBContextName()), "Main Application Instance");
    EXPECT_TRUE(IsLocalHostZBContext(gEditorZBContext));
    // The lookup by name has to find the second entry of the list, as AppA was opened last.
    EXPECT_EQ(FindZBContextInDefaultProcess(PStrOf("AppA").data()), gCreateNewZBContextList[1]);
    EXPECT_EQ(gDefaultZBSystem->RefCount(), 2);
    EXPECT_EQ(gLocalHost->RefCount(), 2);
    EXPECT_EQ(UnInitZBContexts(), mgNoErr);
    ExpectNothingLeft();
}

TEST_F(ContextStartupTest, ShutdownGivesBackEveryHandleAndPointer) {
    WriteAppFile("/c/apps/a.ini", "url=AppA\n");
    LaunchApps({"/c/apps/a.ini"});
    // A first round makes what lives for the process.
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    UnInitZBContexts();
    // The trackers are installed after the first round, so objects that stay for the life of the
    // process are not charged to the second round.
    AllocTracker* handles = NewAllocTracker();
    AllocTracker* pointers = NewAllocTracker();
    MemSetTrackers(handles, pointers);
    // The baselines are measured, not taken as zero; the second shutdown has to return to exactly
    // these counts.
    const int32_t liveHandles = handles->GetNumUnreleasedObjs();
    const int32_t livePointers = pointers->GetNumUnreleasedObjs();
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    // Shows that the trackers do see what start-up allocates. Without this, equal counts at the
    // end could simply mean that nothing was tracked.
    EXPECT_GT(handles->GetNumUnreleasedObjs() + pointers->GetNumUnreleasedObjs(), liveHandles + livePointers);
    UnInitZBContexts();
    EXPECT_EQ(handles->GetNumUnreleasedObjs(), liveHandles);
    EXPECT_EQ(pointers->GetNumUnreleasedObjs(), livePointers);
    // Tracking is global, so it is switched off before the fixture's own teardown and later tests
    // run.
    MemSetTrackers(nullptr, nullptr);
}

// The defaults the start-up fills are released at shutdown, so that a first
// start-up and shutdown give back every handle they made.
TEST_F(ContextStartupTest, ShutdownReleasesTheContextDefaults) {
    // An earlier start-up in the same process may have filled the defaults. Releasing them before
    // the handle count begins makes this start-up count as a first one.
    gContextConfigDefaults.Release();
    LiveHandles const handles;
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    EXPECT_NE(gContextConfigDefaults.tcpAccess, nullptr);
    EXPECT_NE(gContextConfigDefaults.viAccess, nullptr);
    EXPECT_NE(gContextConfigDefaults.debugAccess, nullptr);
    EXPECT_EQ(UnInitZBContexts(), mgNoErr);
    EXPECT_EQ(gContextConfigDefaults.tcpAccess, nullptr);
    EXPECT_EQ(gContextConfigDefaults.viAccess, nullptr);
    EXPECT_EQ(gContextConfigDefaults.debugAccess, nullptr);
    EXPECT_EQ(handles.Live(), 0);
}

TEST_F(ContextStartupTest, AutoLaunchGoesFromTheLastEntryAndSkipsBadOnes) {
    for (char const* name : {"a", "b", "c"})
        WriteAppFile(std::string("/c/apps/") + name + ".ini", std::string("url=App") + name + "\n");
    WriteAppFile("/c/apps/untitled.ini", "other=1\n");
    // A file that is not there reads as one without a url.
    LaunchApps({"/c/apps/a.ini", "/c/apps/b.ini", "apps/relative.ini", "/c/apps/c.ini", "/c/apps/untitled.ini",
                "/c/apps/missing.ini"});
    // The counter is raised before it is used, so a start value of 1 makes the first generated
    // name end in 2 and the next in 3.
    gUntitledZBContextCounter = 1;
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    EXPECT_EQ(Names(gCreateNewZBContextList),
              (std::vector<std::string>{"AppInstance Untitled  2", "AppInstance Untitled  3", "Appc", "Appb",
                                        "Appa"}));
    EXPECT_TRUE(m_reports.contains("has a bad path type"));
    for (ZBContext* c : gCreateNewZBContextList)
        EXPECT_EQ(c->ConceptionFlags() & ZBContext::kConceptionPrivate, 1u);
    std::vector<std::string> visible;
    // With this filter the iterator passes over private contexts. The editor, auto-launch and
    // application contexts all exist, yet only the main one is visible.
    PrivateContextIterFilter privateOnes;
    ContextListIter it(&privateOnes);
    for (ZBContext* c = it.GetContext(); c; c = it.NextContext())
        visible.push_back(TextOf(c->GetName()));
    EXPECT_EQ(visible, (std::vector<std::string>{"Main Application Instance"}));
    ContextListIter all;
    int count = 0;
    for (ZBContext* c = all.Reset(); c; c = all.NextContext())
        ++count;
    // Without a filter: the main, editor and auto-launch contexts plus the five applications.
    EXPECT_EQ(count, 8);
}

TEST_F(ContextStartupTest, TheMainContextsNameAndPort) {
    RunCases({
        {"10052 missing", [&] {
             // Only list 3063 is supplied, so the lookup of 10052 finds nothing and the built-in
             // name stays.
             UseEngineResources({StringListRes(3063, {"ZBTargets"})});
             ASSERT_EQ(InitZBContexts(), mgNoErr);
             EXPECT_EQ(TextOf(gMyComputerZBContext->GetName()), "Main Application Instance");
             UnInitZBContexts();
         }},
        {"10052 names it and the port is configured", [&] {
             UseEngineResources({StringListRes(10052, {"Target Application"})});
             // The port has to be set before start-up, which copies it into the main context's
             // configuration in place of kTCPPortDefault.
             m_config.SetLong("server.tcp.port", 5000);
             ASSERT_EQ(InitZBContexts(), mgNoErr);
             EXPECT_EQ(TextOf(gMyComputerZBContext->GetName()), "Target Application");
             EXPECT_EQ(gMyComputerZBContext->Config().tcpPort, 5000);
             UnInitZBContexts();
             // Start-up wrote the resource's name into this global and shutdown does not put the
             // default back, so the test does. The leading byte 0x19 is the length, 25 characters.
             PStrCpy(gDEFAULT_ZBCONTEXT_NAME, reinterpret_cast<unsigned char const*>("\x19" "Main Application Instance"));
         }},
    });
}

// A host-target listener that refuses the contexts of one name.
std::string gRefusedContext;

// Refusing by name lets one hook stop start-up at any chosen context: the contexts made before it
// pass, and the named one fails with 66.
MgErr RefuseNamed(RTProtocol* protocol) {
    return TextOf(ZBContextName(protocol->GetZBContext())) == gRefusedContext ? MgErr{66} : MgErr{mgNoErr};
}

TEST_F(ContextStartupTest, AFailureAtAnyStepLeavesNothingBehind) {
    WriteAppFile("/c/apps/a.ini", "url=Same\n");
    WriteAppFile("/c/apps/b.ini", "url=Same\n");
    // One way to make start-up fail: force prepares the failure just before InitZBContexts, and
    // expected is the error it must answer.
    struct Case {
        char const* name;
        std::function<void()> force;
        MgErr expected;
    };
    // The rows follow start-up from its early steps to its last. Errors are not all passed
    // through: the 7 from the library folder comes out as mgArgErr, while a listener's 66 is
    // returned as it is for the three built-in contexts.
    const std::vector<Case> cases = {
        {"target folders", [&] { m_app.appFileName.clear(); }, mgArgErr},
        {"library folder", [] { GetShellServices().libDir = [](Path_t**) { return MgErr{7}; }; }, mgArgErr},
        {"main context", [] { gRefusedContext = "Main Application Instance"; }, 66},
        {"editor context", [] { gRefusedContext = "QL.ZB.Editor"; }, 66},
        {"auto-launch context", [] { gRefusedContext = "QL.ZB.AutoLaunch"; }, 66},
        // Opening an application context that fails reads as memory full.
        {"an application", [] { gRefusedContext = "Same"; }, mFullErr},
        {"two applications of one url", [&] { LaunchApps({"/c/apps/a.ini", "/c/apps/b.ini"}); },
         kContextNameInUseErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before force, which may set the name again.
        gRefusedContext.clear();
        GetExecBehaviorServices().initFPProtoServer = RefuseNamed;
        // This row only sets the refused name, so it also needs an application with the url Same
        // in the list; otherwise no such context would be opened.
        if (std::string(c.name) == "an application")
            LaunchApps({"/c/apps/a.ini"});
        c.force();
        EXPECT_EQ(InitZBContexts(), c.expected);
        // Checked without a call to UnInitZBContexts: a failed start has to undo the steps it had
        // already finished.
        ExpectNothingLeft();
        // Puts back what a row may have changed, so that the next one fails for its own reason
        // only.
        GetShellServices().libDir = nullptr;
        m_app.appFileName = std::string(kAppFolder) + "/zbrt";
        LaunchApps({});
    }
}

TEST_F(ContextStartupTest, ContextsForApplications) {
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    WriteAppFile("/c/apps/a.ini", "url=Same\n");
    OwnedPath file = EnginePathOf("/c/apps/a.ini");
    MgErr err = -1;
    // With a null name the context is named from the file's url, here Same. That is why opening
    // the same file again is refused as a name in use, while the first context stays valid.
    ZBContext* first = OpenZBContextForApp(gMyComputerZBContext, nullptr, file.get(), 0, 1, &err);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(OpenZBContextForApp(gMyComputerZBContext, nullptr, file.get(), 0, 1, &err), nullptr);
    EXPECT_EQ(err, kContextNameInUseErr);
    EXPECT_TRUE(ZBContextIsValid(first));
    OwnedLStr named = LStrOf("Named");
    LStr** name = named.get();
    // A name of its own lets the same file be opened a second time. The error pointer may be null,
    // and the private bit is added to the given flags: 0x700 becomes 0x701.
    ZBContext* byName = OpenZBContextForApp(gMyComputerZBContext, name, file.get(), 0x700, 0, nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->ConceptionFlags(), 0x701u);
    // The missing owner context decides the answer, although the name Named is also taken by now.
    EXPECT_EQ(OpenZBContextForApp(nullptr, name, file.get(), 0, 0, &err), nullptr);
    EXPECT_EQ(err, mgArgErr);
    // Only the two successful opens are listed; the refused ones leave no entry.
    EXPECT_EQ(gCreateNewZBContextList.size(), 2u);
}

TEST_F(ContextStartupTest, HierarchyCommands) {
    ASSERT_EQ(InitZBContexts(), mgNoErr);
    const std::size_t contexts = ZBContextList().Size();
    // An unknown command is reported but still answers success, and it leaves the number of
    // contexts as it was.
    EXPECT_EQ(DZBSysCommandProc(5, gMyComputerZBContext), mgNoErr);
    EXPECT_TRUE(m_reports.contains("Unknown DZBSys Command"));
    EXPECT_EQ(ZBContextList().Size(), contexts);
    ZBContext* extra = OpenPrivateZBContext(PStrOf("Extra").data(), nullptr, nullptr, 0);
    ASSERT_NE(extra, nullptr);
    // The command releases the context for good, so afterwards extra is only looked up, not used.
    EXPECT_EQ(DZBSysCommandProc(kDZBSysCloseContext, extra), mgNoErr);
    EXPECT_FALSE(ZBContextIsValid(extra));
}

}  // namespace ZB_FILE_LOCAL
