/*
 * Drives the C-style functions over application contexts: naming, finding by path, listing,
 * closing, going on line and the queries made through an application refnum. Each test starts from
 * the contexts that InitZBContexts sets up and reaches them through globals such as
 * gMyComputerZBContext and gEditorZBContext. Contexts sit in a process, processes on a node and
 * nodes in a system, and a path names these levels from the outside in. The cases given to one
 * RunCases call share local variables and globals, so some depend on what an earlier case left.
 * The last test stands apart and checks a table of codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextCInterface.h"
#include "context/app/ContextStartup.h"
#include "context/app/HandleArray.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/TargetAppRefs.h"
#include "context/app/VIImages.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/support/StartupTestSupport.h"
#include "context/support/TargetTestSupport.h"
#include "context/target/ContextLink.h"
#include "manager/config/CfgValue.h"
#include "manager/path/PathManager.h"
#include "manager/report/FourCharCode.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"

namespace ZB_FILE_LOCAL {

class ContextCInterfaceTest : public StartupTest {
protected:
    // The tests use the global contexts without checking them. A fatal failure in SetUp keeps the
    // test body from running on null pointers.
    void SetUp() override {
        StartupTest::SetUp();
        ASSERT_EQ(InitZBContexts(), mgNoErr);
    }
};

TEST_F(ContextCInterfaceTest, UntitledNames) {
    // Room for the longest Pascal string: a length byte and 255 characters.
    unsigned char name[256];
    RunCases({
        {"with a prefix, skipping a name taken", [&] {
             // The counter moves on before it is used. From 1 the first number tried is 2, which
             // the context opened below already has, so the name gets 3.
             gUntitledZBContextCounter = 1;
             // The two spaces before the number are part of the generated form; with one space
             // this name would not clash.
             ZBContext* taken = OpenPrivateZBContext(PStrOf("Deploy Untitled  2").data(), nullptr, nullptr, 0);
             EXPECT_EQ(NewUntitledZBContextName(name, PStrOf("Deploy").data()), 3);
             EXPECT_EQ(TextOf(name), "Deploy Untitled  3");
             CloseZBContextObj(&taken);
         }},
        {"without a prefix", [&] {
             gUntitledZBContextCounter = 1;
             // Without a prefix the name starts with "AppInstance". Nothing has the number 2 here,
             // so the first try succeeds.
             EXPECT_EQ(NewUntitledZBContextName(name, nullptr), 2);
             EXPECT_EQ(TextOf(name), "AppInstance Untitled  2");
         }},
        {"the counter wraps to 1", [&] {
             // The largest int32_t cannot be counted up, so the next number is 1, neither 0 nor
             // negative.
             gUntitledZBContextCounter = 0x7FFFFFFF;
             EXPECT_EQ(NewUntitledZBContextName(name, nullptr), 1);
             EXPECT_EQ(TextOf(name), "AppInstance Untitled  1");
             // The largest number itself is still given out before the wrap.
             gUntitledZBContextCounter = 0x7FFFFFFE;
             EXPECT_EQ(NewUntitledZBContextName(name, nullptr), 0x7FFFFFFF);
         }},
        {"names in use", [&] {
             // Names are compared with case, so the lower-case spelling counts as free.
             EXPECT_TRUE(ZBContextNameInUse(PStrOf("QL.ZB.Editor").data()));
             EXPECT_FALSE(ZBContextNameInUse(PStrOf("ql.zb.editor").data()));
         }},
    });
}

// A path is read from its end: the last name is the context, the one before it the process, then
// the node and the system. Levels left out take defaults, so the same context can be found at
// several depths.
TEST_F(ContextCInterfaceTest, FindingContextsByPath) {
    // A second node and a second system with the names of the first.
    ZBTargetHolder target(NewTarget("RT", "10.0.0.9").release(), ReleaseZBTarget);
    CompNode* node = OpenCompNodeObj(gDefaultZBSystem, PStrOf("remote").data(), target, nullptr);
    // This process has the same name as the one on the local host, so only the node's name tells
    // the two apart.
    ZBProcess* process = OpenZBProcessObj(node, PStrOf("Zembrol").data(), nullptr);
    ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
    ZBContext* remote =
        process->OpenZBContextObj(PStrOf("Far").data(), 1, binding, 0, 0, 1, nullptr, nullptr).release();
    // Opened after the default system and under the same name; the lookup at depth 4 must still
    // reach the first one.
    ZBSystem* twin = OpenZBSystemObj(kDefaultZBSystemName, 0, nullptr, nullptr);
    // Looks up a path written as text and checks that the error and the result agree: mgNoErr
    // exactly when a context was found.
    auto const find = [](std::string const& text) {
        // Empty text stands for a path of depth 0, which is made by FEmptyPath and not parsed from
        // text.
        OwnedPath path = text.empty() ? OwnedPath(FEmptyPath(nullptr)) : EnginePathOf(text);
        // Starts as an error, so a lookup that finds a context but leaves err unwritten fails the
        // check below.
        MgErr err = -1;
        ZBContext* found = FindContextByPath(path.get(), &err);
        EXPECT_EQ(err == mgNoErr, found != nullptr) << text;
        return found;
    };
    // A round trip: the path a context gives for itself must lead back to that same context, on
    // the local node and on the remote one.
    for (ZBContext* c : {gMyComputerZBContext, gEditorZBContext, remote}) {
        Path_t** path = nullptr;
        c->GetPath(&path);
        MgErr err = -1;
        EXPECT_EQ(FindContextByPath(path, &err), c);
        EXPECT_EQ(err, mgNoErr);
        // GetPath hands the path over to the caller, who must dispose of it.
        FDisposePath(path);
    }
    RunCases({
        {"depth 0", [&] { EXPECT_EQ(find(""), nullptr); }},
        {"depth 1, the default process only", [&] {
             // A single name is looked up in the default process only. "Far" exists, but in the
             // process on the remote node, so it is not found.
             EXPECT_EQ(find("/QL.ZB.Editor"), gEditorZBContext);
             EXPECT_EQ(find("/Far"), nullptr);
         }},
        {"depth 2 under the local host", [&] { EXPECT_EQ(find("/Zembrol/QL.ZB.AutoLaunch"), gAutoLaunchVIsZBContext); }},
        {"depth 3", [&] { EXPECT_EQ(find("/remote/Zembrol/Far"), remote); }},
        {"depth 4, the first system of the name",
         [&] { EXPECT_EQ(find("/Default ZBSystem/localhost/Zembrol/QL.ZB.Editor"), gEditorZBContext); }},
        {"depth 5", [&] { EXPECT_EQ(find("/a/Default ZBSystem/localhost/Zembrol/QL.ZB.Editor"), nullptr); }},
        {"a name not found", [&] { EXPECT_EQ(find("/nowhere/Zembrol/Far"), nullptr); }},
        {"not a path", [&] {
             MgErr err = -1;
             EXPECT_EQ(FindContextByPath(nullptr, &err), nullptr);
             EXPECT_EQ(err, kContextPathErr);
             // The error pointer may be null; the result alone then tells of the failure.
             EXPECT_EQ(FindContextByPath(nullptr, nullptr), nullptr);
         }},
        {"in a system, on a second node", [&] {
             // A node name limits the search to that node, and null searches them all: "Far" is
             // found under "remote" and under null, but not under "localhost".
             EXPECT_EQ(FindZBContextInSystem(gDefaultZBSystem, PStrOf("remote").data(), PStrOf("Far").data()), remote);
             EXPECT_EQ(FindZBContextInSystem(gDefaultZBSystem, nullptr, PStrOf("Far").data()), remote);
             EXPECT_EQ(FindZBContextInSystem(gDefaultZBSystem, PStrOf("localhost").data(), PStrOf("Far").data()),
                       nullptr);
             EXPECT_EQ(FindZBContextInSystem(gDefaultZBSystem, nullptr, PStrOf("").data()), nullptr);
         }},
        {"machines", [&] {
             EXPECT_TRUE(ZBContextsOnSameMachine(gEditorZBContext, gMyComputerZBContext));
             EXPECT_FALSE(ZBContextsOnSameMachine(remote, gMyComputerZBContext));
             // A null context shares a machine with no other, and is accepted without a crash.
             EXPECT_FALSE(ZBContextsOnSameMachine(nullptr, remote));
             EXPECT_EQ(TextOf(GetZBContextMachineName(remote)), "remote");
         }},
    });
    // Closed from the inside out: the context, the process that holds it, then the node that holds
    // the process.
    CloseZBContextObj(&remote);
    CloseZBProcessObj(&process);
    CloseCompNodeObj(&node);
    CloseZBSystemObj(&twin);
}

// The list is a handle that starts with an int32_t count, followed by the elements, each a string
// handle of its own.
TEST_F(ContextCInterfaceTest, ThePathsOfEveryContext) {
    EXPECT_EQ(GetZBContextPathList(nullptr), mgArgErr);
    // A cleared handle of four bytes is a list with count 0, the empty list the call expects to
    // fill.
    UHandle list = DSNewHClr(sizeof(int32_t));
    ASSERT_EQ(GetZBContextPathList(list), mgNoErr);
    ASSERT_EQ(HandleArrayCount(list), static_cast<int32_t>(ZBContextList().Size()));
    std::vector<std::string> texts;
    for (int32_t i = 0; i < HandleArrayCount(list); ++i)
        texts.push_back(TextOf(static_cast<LStr**>(HandleArrayElements(list)[i])));
    EXPECT_EQ(texts[0], "/Default ZBSystem/localhost/Zembrol/Main Application Instance");
    EXPECT_EQ(texts[1], "/Default ZBSystem/localhost/Zembrol/QL.ZB.Editor");
    // The caller owns the strings as well as the list. They must go first, since the list holds
    // the only handles to them.
    for (int32_t i = 0; i < HandleArrayCount(list); ++i)
        DSDisposeHandle(static_cast<UHandle>(HandleArrayElements(list)[i]));
    DSDisposeHandle(list);
}

// The path and the number belong together: a context has both or neither.
TEST_F(ContextCInterfaceTest, TheApplicationFileAContextRunsFrom) {
    OwnedPath file = EnginePathOf("/c/ql-rt/app.zbx");
    ZBContext* main = gMyComputerZBContext;
    Path_t** out = nullptr;
    RunCases({
        {"both", [&] {
             EXPECT_EQ(main->SetDefaultDirPathAndRF(file.get(), 3), mgNoErr);
             EXPECT_EQ(main->GetDefaultRF(), 3);
             EXPECT_EQ(main->GetDefaultDirPath(&out), mgNoErr);
             ASSERT_NE(out, nullptr);
             // The getter returns a copy: another handle with an equal path, so freeing it leaves
             // the context's own path alone.
             EXPECT_NE(out, file.get());
             EXPECT_EQ(FPathCmp(out, file.get()), 0);
         }},
        {"copied into a new application context", [&] {
             // The new context takes over the path and number of the one it is opened from, here
             // the 3 set by the case before.
             ZBContext* app = OpenZBContextForApp(main, nullptr, nullptr, 0, 1, nullptr);
             ASSERT_NE(app, nullptr);
             EXPECT_EQ(app->GetDefaultRF(), 3);
             Path_t** copied = nullptr;
             EXPECT_EQ(app->GetDefaultDirPath(&copied), mgNoErr);
             EXPECT_EQ(FPathCmp(copied, file.get()), 0);
             FDestroyPath(&copied);
         }},
        {"only one of them", [&] {
             // Half a pair is refused and also clears the pair set earlier: the number then reads
             // 0 and the path null.
             EXPECT_EQ(main->SetDefaultDirPathAndRF(file.get(), 0), mgArgErr);
             EXPECT_TRUE(m_reports.contains("provided only one of path and rf /c/ql-rt/app.zbx"));
             EXPECT_EQ(main->GetDefaultRF(), 0);
             EXPECT_EQ(main->GetDefaultDirPath(&out), mgNoErr);
             EXPECT_EQ(out, nullptr);
             // The same holds the other way round, for a number without a path.
             EXPECT_EQ(main->SetDefaultDirPathAndRF(nullptr, 4), mgArgErr);
         }},
        {"neither", [&] { EXPECT_EQ(main->SetDefaultDirPathAndRF(nullptr, 0), mgNoErr); }},
    });
    FDestroyPath(&out);
}

TEST_F(ContextCInterfaceTest, ClosingAndGoingOnLine) {
    ZBContext* context = OpenPrivateZBContext(PStrOf("Short").data(), nullptr, nullptr, 0);
    // Closing sets the caller's pointer to null. A second variable is passed, so that context
    // keeps the old address for the checks after the close.
    ZBContext* copy = context;
    EXPECT_EQ(GoOnline(context, 0, 0), mgNoErr);
    EXPECT_EQ(CloseZBContextObj(&copy), mgNoErr);
    EXPECT_EQ(copy, nullptr);
    copy = context;
    // The address of a closed context gets an error instead of a second close, and the pointer
    // passed in is left as it was.
    EXPECT_EQ(CloseZBContextObj(&copy), kContextNotLiveErr);
    EXPECT_EQ(copy, context);
    EXPECT_TRUE(m_reports.contains("CloseZBContextObj() parameter zbCntxtPtr is NULL"));
    EXPECT_EQ(GoOnline(context, 0, 0), kContextNotLiveErr);
    // A pointer to null and a null pointer both count as nothing to close, which is no error.
    ZBContext* none = nullptr;
    EXPECT_EQ(CloseZBContextObj(&none), mgNoErr);
    EXPECT_EQ(CloseZBContextObj(nullptr), mgNoErr);
    EXPECT_EQ(GoOnlineAllZBContexts(), mgNoErr);
    // Static, because the lambda below has no captures and can reach only variables of static
    // storage.
    static WEvent s_posted;
    GetContextServices().postEventNested = [](WEvent* event, int32_t, int32_t, int32_t) {
        s_posted = *event;
        return MgErr{mgNoErr};
    };
    // Even when the post succeeds the answer is kContextPostedErr and not mgNoErr, so a caller can
    // tell a request that was queued from one already carried out. The event carries the kind, the
    // context and the two arguments.
    EXPECT_EQ(PostGoOnline(gMyComputerZBContext, 7, 8), kContextPostedErr);
    EXPECT_EQ(s_posted.what, kContextEvent);
    EXPECT_EQ(s_posted.data[0], kContextEventGoOnline);
    EXPECT_EQ(s_posted.data[1], reinterpret_cast<intptr_t>(gMyComputerZBContext));
    EXPECT_EQ(s_posted.data[2], 7);
    EXPECT_EQ(s_posted.data[3], 8);
}

// These functions take an application refnum, find the context behind it and answer from that
// context's binding.
TEST_F(ContextCInterfaceTest, TargetApplications) {
    InstallVIServerServices();
    // The reference tables must be running before NewAppRefCookie can give out a refnum; they stop
    // at the end of the test, after the refnum is released.
    ASSERT_EQ(VIServerRefsStart(), mgNoErr);
    const uint32_t app = NewAppRefCookie(&gMyComputerZBContext->App());
    ASSERT_NE(app, 0u);
    int32_t value = 0;
    LStr** text = nullptr;
    RunCases({
        {"an empty key before the refnum", [&] {
             // Refnum 0 would give kContextNotLiveErr, as the next case shows. The answer mgArgErr
             // proves that the key is checked first.
             EXPECT_EQ(TargetAppSetConfigSettings(0, kCfgLong, PStrOf("").data(), &value, 1), mgArgErr);
             EXPECT_EQ(TargetAppSetConfigSettings(0, kCfgLong, nullptr, &value, 1), mgArgErr);
         }},
        {"a refnum naming no context", [&] {
             // One past the only refnum this test has taken so far, so it names no context.
             EXPECT_EQ(TargetAppSetConfigSettings(app + 1, kCfgLong, PStrOf("k").data(), &value, 1),
                       kContextNotLiveErr);
             EXPECT_EQ(TargetAppGetConfigSettings(0, kCfgLong, PStrOf("k").data(), &value), kContextNotLiveErr);
             EXPECT_EQ(TargetURL(0, &text), kContextNotLiveErr);
         }},
        {"written and read through the binding", [&] {
             value = 42;
             EXPECT_EQ(TargetAppSetConfigSettings(app, kCfgLong, PStrOf("target.test.key").data(), &value, 1),
                       mgNoErr);
             int32_t back = 0;
             EXPECT_EQ(TargetAppGetConfigSettings(app, kCfgLong, PStrOf("target.test.key").data(), &back), mgNoErr);
             EXPECT_EQ(back, 42);
             // The setting went into the global configuration. It is removed so that later tests
             // do not find it.
             CfgGlobalAccess()->CfgRemove(kCfgLong, PStrOf("target.test.key").data(), 1);
         }},
        {"a context without configuration access", [&] {
             ZBContextBindingHolder none(new LocalHostBinding(nullptr));
             ZBContext* bare = gDefaultZBProcess->OpenZBContextObj(PStrOf("Bare").data(), 1, none, 0, 0, 1, nullptr,
                                                                   nullptr).release();
             const uint32_t bareApp = NewAppRefCookie(&bare->App());
             // Without configuration access a write and a read fail with different errors: fnfErr
             // for the write, kCfgNoValueErr for the read.
             EXPECT_EQ(TargetAppSetConfigSettings(bareApp, kCfgLong, PStrOf("k").data(), &value, 1), fnfErr);
             EXPECT_EQ(TargetAppGetConfigSettings(bareApp, kCfgLong, PStrOf("k").data(), &value), kCfgNoValueErr);
             EXPECT_EQ(bare->App().ReleaseAppRef(RefWord<ZBAppReference_t>(bareApp)), mgNoErr);
             CloseZBContextObj(&bare);
         }},
        {"URL and class name", [&] {
             // A null place for the result is refused with mgArgErr, though the refnum is good.
             EXPECT_EQ(TargetURL(app, nullptr), mgArgErr);
             EXPECT_EQ(TargetURL(app, &text), mgNoErr);
             EXPECT_EQ(TextOf(text), "localhost");
             EXPECT_EQ(TargetClassName(app, &text), mgNoErr);
             EXPECT_EQ(TextOf(text), "RT");
         }},
        {"queries not supported", [&] {
             // Two of these queries answer mgNotSupported and two mgNoErr; callers must not expect
             // one answer from all four.
             EXPECT_EQ(TargetGetPPSymbol(), mgNotSupported);
             EXPECT_EQ(TargetIfdefinedPPSymbol(), mgNoErr);
             EXPECT_EQ(TargetModelName(), mgNotSupported);
             EXPECT_EQ(TargetProject(), mgNoErr);
         }},
    });
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    // An open application reference would keep the context.
    EXPECT_EQ(gMyComputerZBContext->App().ReleaseAppRef(RefWord<ZBAppReference_t>(app)), mgNoErr);
    VIServerRefsStop();
}

// Nine pairs share seven codes: {3, 3} and {15, 3} both give "i386", {4, 4} and {5, 4} both give
// "sprc".
TEST(TargetCodeIDTest, TheSevenRowsAndNothingElse) {
    struct Row {
        uint32_t system, processor;
        char const* id;
    };
    for (Row const& r : std::vector<Row>{{3, 3, "i386"},
                                         {15, 3, "i386"},
                                         {8, 3, "ux86"},
                                         {16, 3, "m386"},
                                         {4, 4, "sprc"},
                                         {5, 4, "sprc"},
                                         {8, 8, "ARM "},
                                         {14, 2, "POWE"},
                                         {16, 2, "POWX"}}) {
        // FourCharCode takes a reference to an array of five characters, four and a closing 0, as
        // a literal has. The row holds only a pointer, so its text is copied into such an array.
        char id[5] = {r.id[0], r.id[1], r.id[2], r.id[3], 0};
        EXPECT_EQ(GetTargetCodeID(r.system, r.processor), FourCharCode(reinterpret_cast<char const(&)[5]>(id)))
            << r.id;
    }
    // Both numbers must match one row. In {14, 3} each number occurs in the table, but not
    // together, so the answer is 0 as for numbers that do not occur.
    for (auto const& [system, processor] :
         std::vector<std::pair<uint32_t, uint32_t>>{{14, 3}, {0, 2}, {14, 0}, {3, 2}, {8, 4}, {0, 0}})
        EXPECT_EQ(GetTargetCodeID(system, processor), 0u) << system << "," << processor;
    // The first character goes into the highest byte: P, O, W, E are 0x50, 0x4F, 0x57, 0x45.
    EXPECT_EQ(FourCharCode("POWE"), 0x504F5745u);
    EXPECT_NE(kZBProcessorCode, FourCharCode("POWE"));
}

}  // namespace ZB_FILE_LOCAL
