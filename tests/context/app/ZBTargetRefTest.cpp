#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/TargetRefRequests.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBTargetRef.h"
#include "context/dirchain/DirChain.h"
#include "context/dirchain/ShellServices.h"
#include "context/support/DebugCommandProbe.h"
#include "context/support/StartupTestSupport.h"
#include "context/support/TargetTestSupport.h"
#include "context/target/ContextLink.h"
#include "context/target/ZBTarget.h"
#include "data/variant/ZbVariant.h"
#include "editor/shell/ShellContextServices.h"
#include "manager/path/PathManager.h"
#include "objmgr/core/ObjMgrServices.h"
#include "platform/PlatformSystemInfo.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/core/descriptor/TDServices.h"

namespace ZB_FILE_LOCAL {

class ZBTargetRefTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        InstallVIServerServices();
        InstallShellContextServices();
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        ASSERT_EQ(InitZBTargetRefJar(), mgNoErr);
        ASSERT_EQ(InitZBContexts(), mgNoErr);
        app = NewAppRefCookie(&gMyComputerZBContext->App());
        target = gLocalHost->GetZBTarget();
        ASSERT_EQ(MakeZBTargetRefnum(app, target, &refnum, 0), mgNoErr);
    }
    void TearDown() override {
        // An open application reference would keep the context.
        gMyComputerZBContext->App().ReleaseAppRef(RefWord<ZBAppReference_t>(app));
        UnInitZBContexts();
        DisposeZBTargetRefJar();
        VIServerRefsStop();
        StartupTest::TearDown();
    }
    // The value of one string property.
    std::pair<MgErr, std::string> StringProperty(uint32_t selector) {
        LStr** text = nullptr;
        VIRefAttrPB pb;
        pb.refnum = refnum;
        pb.classID = kZBTargetClassID;
        pb.attrs = {{selector, {&text, kBuiltinString, true}}};
        const MgErr err = ZBTargetRefAttrVector(&pb, PropMethOptions{});
        std::string value = TextOf(text);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return {err, value};
    }
    MgErr Method(uint32_t selector, std::vector<RequestValue> params, ZBTargetReference_t ref = 0) {
        VIRefMethPB pb;
        pb.refnum = ref ? ref : refnum;
        pb.classID = kZBTargetClassID;
        pb.selector = selector;
        pb.params = std::move(params);
        return ZBTargetRefDoMethod(&pb, PropMethOptions{});
    }

    uint32_t app = 0;
    ZBTarget* target = nullptr;
    ZBTargetReference_t refnum = 0;
};

using Answer = std::pair<MgErr, std::string>;

TEST_F(ZBTargetRefTest, Properties) {
    unsigned char version[256];
    CToPStr(getOSVersionString(), version);
    RunCases({
        {"class name", [&] { EXPECT_EQ(StringProperty(0x5D37C000), (Answer{0, "RT"})); }},
        {"URL", [&] { EXPECT_EQ(StringProperty(0x5D37C001), (Answer{0, "localhost"})); }},
        {"description", [&] { EXPECT_EQ(StringProperty(0x5D37C002), (Answer{0, "RT localhost"})); }},
        {"deprecated", [&] {
             EXPECT_EQ(StringProperty(0x5D37C003).first, mgNotSupported);
             EXPECT_TRUE(m_reports.contains("DoZBTargetProperty : Deprecated property 0x5d37c003"));
             EXPECT_EQ(StringProperty(0x5D37C004).first, mgNotSupported);
         }},
        {"OS name", [&] { EXPECT_EQ(StringProperty(0x5D37C005), (Answer{0, "VxWorks"})); }},
        {"OS version", [&] { EXPECT_EQ(StringProperty(0x5D37C006), (Answer{0, TextOf(version)})); }},
        {"CPU name", [&] { EXPECT_EQ(StringProperty(0x5D37C008), (Answer{0, "PowerPC"})); }},
        {"not supported", [&] { EXPECT_EQ(StringProperty(0x5D37C009).first, mgNotSupported); }},
        {"outside the table", [&] {
             EXPECT_EQ(StringProperty(0x5D37C00B).first, kTargetRefUnhandledPropErr);
             EXPECT_TRUE(m_reports.contains("DoZBTargetProperty : Unhandled property 0x5d37c00b"));
         }},
        {"target directory", [&] {
             Path_t** dir = nullptr;
             VIRefAttrEntry entry{0x5D37C007, {&dir, kBuiltinPath, true}};
             EXPECT_EQ(DoZBTargetProperty(refnum, entry), mgNoErr);
             EXPECT_EQ(dir == nullptr, target->GetTargetDir() == nullptr);
             if (dir) {
                 EXPECT_EQ(FPathCmp(dir, target->GetTargetDir()), 0);
             }
             FDestroyPath(&dir);
         }},
        {"scratch application", [&] {
             uint32_t cookie = 7;
             VIRefAttrEntry entry{0x5D37C00A, {&cookie, kBuiltinAppRef, true}};
             EXPECT_EQ(DoZBTargetProperty(refnum, entry), mgNoErr);
             EXPECT_EQ(ResolveZBAppRef(cookie), &gEditorZBContext->App());
             // The caller's reference, which would keep the context.
             EXPECT_EQ(gEditorZBContext->App().ReleaseAppRef(RefWord<ZBAppReference_t>(cookie)), mgNoErr);
         }},
    });
}

TEST_F(ZBTargetRefTest, AVectorStopsAtTheFirstFailingEntry) {
    LStr** first = nullptr;
    LStr** second = nullptr;
    LStr** third = nullptr;
    VIRefAttrPB pb;
    pb.refnum = refnum;
    pb.classID = kZBTargetClassID;
    pb.attrs = {{0x5D37C000, {&first, kBuiltinString, true}},
                {0x5D37C003, {&second, kBuiltinString, true}},
                {0x5D37C001, {&third, kBuiltinString, true}}};
    EXPECT_EQ(gMyComputerZBContext->App().ZBTargetAttrVector(nullptr, PropMethOptions{}, &pb), mgNotSupported);
    EXPECT_EQ(pb.errorPosition, 2);
    EXPECT_EQ(pb.error, mgNotSupported);
    EXPECT_EQ(TextOf(first), "RT");
    EXPECT_EQ(third, nullptr);
    pb.errorPosition = 0;
    EXPECT_EQ(ZBTargetRefAttrVector(&pb, PropMethOptions{}), mgNotSupported);
    EXPECT_EQ(pb.errorPosition, 2);
    EXPECT_EQ(first, nullptr);
    // Another class counts every entry as done.
    pb.classID = 90;
    pb.errorPosition = 0;
    EXPECT_EQ(ZBTargetRefAttrVector(&pb, PropMethOptions{}), mgNoErr);
    EXPECT_EQ(pb.errorPosition, 0);
}

TEST_F(ZBTargetRefTest, Methods) {
    OwnedLStr name = LStrOf("NotConfigured");
    LStr** nameHandle = name.get();
    LStr** value = nullptr;
    ZbVariant* result = nullptr;
    ZbVariant* input = nullptr;
    // Commands of the names the target refuses, which must never run.
    DebugCommandProbe const probe({"GetMemInfo", "DumpAllVIs"});
    RunCases({
        {"GetAttributes", [&] {
             EXPECT_EQ(Method(0x5D37BC00, {{}, {&nameHandle, kBuiltinString}, {&value, kBuiltinString, true}}),
                       kCfgNoValueErr);
             EXPECT_EQ(Method(0x5D37BC00, {{}, {}, {&value, kBuiltinString, true}}), mgArgErr);
         }},
        {"SetAttributes, LocateFile, DirChain", [&] {
             EXPECT_EQ(Method(0x5D37BC01, {}), mgNotSupported);
             EXPECT_EQ(Method(0x5D37C003, {}), mgNotSupported);
             EXPECT_EQ(Method(0x5D37C004, {}), mgNotSupported);
         }},
        {"_CustomCommand", [&] {
             OwnedLStr command = LStrOf("GetMemInfo");
             LStr** h = command.get();
             EXPECT_EQ(Method(0x5D37BC02, {{&result, kBuiltinVariant, true}, {&h, kBuiltinString}, {&input}}),
                       mgNoErr);
             ASSERT_NE(result, nullptr);
             EXPECT_EQ(result->AttributeCount(), 3);
             OwnedLStr other = LStrOf("DumpAllVIs");
             LStr** o = other.get();
             EXPECT_EQ(Method(0x5D37BC02, {{&result, kBuiltinVariant, true}, {&o, kBuiltinString}, {&input}}),
                       kTargetBadCommandErr);
             EXPECT_EQ(result, nullptr);
             LStr** none = nullptr;
             EXPECT_EQ(Method(0x5D37BC02, {{&result}, {&none, kBuiltinString}, {&input}}), kTargetBadCommandErr);
             EXPECT_EQ(Method(0x5D37BC02, {{&result}, {&none, kBuiltinString}, {}}), mgArgErr);
             EXPECT_EQ(probe.Runs(), 0);
             EXPECT_EQ(ExecuteNamedAction(&gZBCmds, "dumpallvis", nullptr, &result, 0), mgNoErr);
             EXPECT_EQ(probe.Runs(), 1);
         }},
        {"unknown", [&] {
             EXPECT_EQ(Method(0x5D37BC03, {}), kTargetRefUnknownMethodErr);
             EXPECT_TRUE(m_reports.contains("ZBTargetRefDoMethodSub : Unknown ZBTarget method"));
         }},
    });
    ZbVariantDestroy(result);
}

TEST_F(ZBTargetRefTest, ResolvingSymbolicPaths) {
    UHandle out = nullptr;
    OwnedPath plain = EnginePathOf("/c/ql-rt/x.vi");
    Path_t** p = plain.get();
    ASSERT_EQ(Method(0x5D37C005, {{}, {&p, kBuiltinPath}, {&out, kBuiltinPathArray, true}}), mgNoErr);
    ASSERT_EQ(PathArrayCount(out), 1);
    EXPECT_EQ(FPathCmp(PathArrayElement(out, 0), p), 0);
    EXPECT_NE(PathArrayElement(out, 0), p);
    GetShellServices().resolvePseudoPath = [](Path_t** path, DirChain const*) {
        OwnedPath resolved = EnginePathOf("/c/resolved/x.vi");
        return FPathCpy(path, resolved.get());
    };
    OwnedPath pseudo = EnginePathOf("/<vilib>/x.vi");
    Path_t** q = pseudo.get();
    ASSERT_EQ(Method(0x5D37C005, {{}, {&q, kBuiltinPath}, {&out, kBuiltinPathArray, true}}), mgNoErr);
    ASSERT_EQ(PathArrayCount(out), 1);
    OwnedPath expected = EnginePathOf("/c/resolved/x.vi");
    EXPECT_EQ(FPathCmp(PathArrayElement(out, 0), expected.get()), 0);
    EXPECT_EQ(Method(0x5D37C005, {{}, {&q, kBuiltinPath}, {}}), mgNoErr);
    DisposePathArray(&out);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ZBTargetRefTest, DisposingTheJarReleasesTheReferencesLeft) {
    ZBTargetReference_t second = 0;
    ASSERT_EQ(MakeZBTargetRefnum(app, target, &second, 0), mgNoErr);
    EXPECT_EQ(DisposeZBTargetRefJar(), mgNoErr);
    EXPECT_EQ(IsValidZBTargetRefnum(second), 0);
    ASSERT_EQ(InitZBTargetRefJar(), mgNoErr);
}

TEST_F(ZBTargetRefTest, ReferencesWhoseTargetWentOrThatAreClosed) {
    RunCases({
        {"valid and closed twice", [&] {
             ZBTargetReference_t other = 0;
             ASSERT_EQ(MakeZBTargetRefnum(app, target, &other, 1), mgNoErr);
             ZBTargetRef* ref = nullptr;
             ASSERT_EQ(LookupZBTargetRef(other, &ref, 1), mgNoErr);
             EXPECT_TRUE(IsZBTargetRefMarked(ref));
             EXPECT_EQ(IsValidZBTargetRefnum(other), 1);
             EXPECT_EQ(CloseZBTargetRef(other), mgNoErr);
             EXPECT_EQ(IsValidZBTargetRefnum(other), 0);
             EXPECT_EQ(CloseZBTargetRef(other), kTargetRefNotLiveErr);
             EXPECT_EQ(IsValidZBTargetRefnum(0), 0);
         }},
        {"class id 90", [&] {
             ZBTargetRef* ref = reinterpret_cast<ZBTargetRef*>(&app);
             EXPECT_EQ(NewZBTargetRefObj(&gMyComputerZBContext->App(), 90, 0, target, &ref), mFullErr);
             EXPECT_EQ(ref, nullptr);
             EXPECT_TRUE(m_reports.contains("NewZBTargetRefObj : Wrong Type!"));
             EXPECT_EQ(NewZBTargetRefObj(app + 100, kZBTargetClassID, 0, target, &ref), kTargetRefNoAppErr);
         }},
        {"clones and type casts", [&] {
             ZBTargetRef* ref = nullptr;
             ASSERT_EQ(LookupZBTargetRef(refnum, &ref, 1), mgNoErr);
             ZBTargetRef* clone = nullptr;
             ASSERT_EQ(ref->Clone(&clone), mgNoErr);
             EXPECT_EQ(clone->GetZBTarget(), target);
             EXPECT_NE(clone->Cookie(), ref->Cookie());
             EXPECT_EQ(ObroReleaseCore(clone), mgNoErr);
             EXPECT_EQ(ObroReleaseCore(nullptr), mgArgErr);
             EXPECT_EQ(gMyComputerZBContext->App().TypeCastZBTargetRef(ref), kTargetRefTypeCastErr);
             EXPECT_EQ(ZBTargetRefTypeCastRef(&refnum), mgNotSupported);
             EXPECT_TRUE(IsZBTargetClass(91));
             EXPECT_FALSE(IsZBTargetClass(90));
         }},
        {"a target that was uninitialised", [&] {
             auto gone = NewTarget("RT", "10.0.0.5");
             gone->AddRef();
             ZBTargetReference_t stale = 0;
             ASSERT_EQ(MakeZBTargetRefnum(app, gone.get(), &stale, 0), mgNoErr);
             gone.release()->ReleaseRef();
             EXPECT_EQ(IsValidZBTargetRefnum(stale), 1);
             LStr** text = nullptr;
             VIRefAttrEntry entry{0x5D37C000, {&text, kBuiltinString, true}};
             EXPECT_EQ(DoZBTargetProperty(stale, entry), kTargetRefNotLiveErr);
             EXPECT_EQ(Method(0x5D37BC01, {}, stale), kTargetRefNotLiveErr);
             EXPECT_EQ(CloseZBTargetRef(stale), mgNoErr);
         }},
    });
}

// The services as they were when the guard goes; the class table's entries
// are first left empty, then installed with a line of classes below the
// target class.
class ClassTableGuard {
public:
    static constexpr uint16_t kChild = 600;
    static constexpr uint16_t kGrandchild = 601;

    ClassTableGuard() : m_td(GetTDServices()), m_om(GetObjMgrServices()) { GetTDServices().zbObjClassIsA = nullptr; }
    ~ClassTableGuard() {
        RemoveZBObjClass(kChild);
        RemoveZBObjClass(kGrandchild);
        GetTDServices() = m_td;
        GetObjMgrServices() = m_om;
    }
    ClassTableGuard(ClassTableGuard const&) = delete;
    ClassTableGuard& operator=(ClassTableGuard const&) = delete;

    static void Install() {
        InstallZBObjClassServices();
        EXPECT_EQ(AddZBObjClass({kChild, kZBTargetClassID, 0}), mgNoErr);
        EXPECT_EQ(AddZBObjClass({kGrandchild, kChild, 0}), mgNoErr);
    }

private:
    TDServices m_td;
    ObjMgrServices m_om;
};

TEST(ZBTargetClassTest, TheClassTableDecidesWhichClassesAreTargets) {
    struct Case {
        char const* what;
        int32_t classID;
        bool withTable;
        bool withoutTable;
    } const cases[] = {
        {"the target class", kZBTargetClassID, true, true},
        {"a class derived from it", ClassTableGuard::kChild, true, false},
        {"a class derived from that one", ClassTableGuard::kGrandchild, true, false},
        {"a class of its own", 2, false, false},
        {"a class without a record", 700, false, false},
        {"the id below", 90, false, false},
        {"the target id beyond 16 bits", 0x10000 + kZBTargetClassID, false, false},
        {"a negative id", -1, false, false},
    };
    ClassTableGuard const guard;
    for (Case const& c : cases)
        EXPECT_EQ(IsZBTargetClass(c.classID), c.withoutTable) << c.what << ", without the table";
    ClassTableGuard::Install();
    for (Case const& c : cases)
        EXPECT_EQ(IsZBTargetClass(c.classID), c.withTable) << c.what;
}

}  // namespace ZB_FILE_LOCAL
