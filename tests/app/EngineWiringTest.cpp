// The running engine's wiring: the real start-up installs every hook whose
// provider is built. What stays empty is listed here with the service that
// will fill it; a hook that gets installed, or one that empties, fails the
// census until this list says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SandboxedEngine.h"
#include "app/services/EngineServices.h"
#include "IO/TagCompatibilityNameProvider.h"
#include "IO/TargetTagServiceImp.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/target/ContextLink.h"
#include "data/core/FloatPrecision.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "diagram/nodes/CodeGenSettings.h"
#include "diagram/calls/MachineAliasResolve.h"
#include "diagram/calls/VIServerNodeHooks.h"
#include "execsupp/errors/ErrorCodeLookup.h"
#include "editor/EngineStartup.h"
#include "editor/StartupStepHooks.h"
#include "editor/appres/PrefServerHooks.h"
#include "editor/events/ModuleEntry.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/app/GenCallbackSlots.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/HObjList.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "project/aliases/DefaultMachineAliases.h"
#include "platform/HostRootSandbox.h"
#include "server/net/ServiceLocator.h"
#include "server/remote/commands/RTAliases.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/ServerRefReleases.h"
#include "server/vis/app/AppServerHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/LStrTestSupport.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"
#include "wire/FakeLineServer.h"

namespace ZB_FILE_LOCAL {

struct Unwired {
    char const* hook;
    char const* provider;
};

constexpr Unwired kUnwired[] = {
    {"ExecPanelDataServices.setUpDCODatum", "front-panel data objects: the VI's Init names the set-up of a datum "
     "(its element types, the header's panel-notification byte) without saying what either becomes"},
    {"ExecRunServices.hasCloneInstances", "clone instances of a clone VI: named, with no work given it (what the list holds, where a VI keeps it)"},
    {"ExecRunServices.createCloneInstances", "clone instances of a clone VI: named, with no work given it (what its first reservation makes, and whose panel it hands back)"},
    {"ExecRunServices.prepareFrontPanel", "front-panel object heaps: the loader keeps none; the panel "
     "prepared is one that clone instances make, and no work is given the preparation beyond its name"},
    {"ExecRunServices.libraryHoldsForCompile", "project libraries: named by the constant message of a VI, and no library operation holds a member VI for compiling (VIs arrive compiled)"},
    {"ExecRunServices.compileNoLongerPending", "compiler of VIs: named by the constant message of a VI, with no work given it (this target compiles nothing)"},
    {"ExecRunServices.updateDCOTypesFromDS", "front-panel data objects: only named (types refreshed, data "
     "shrunk); here types are read through the type map at each use, the shrink is shrinkDCOData's"},
    {"ExecRunServices.rtSetAllDflts", "host side of the host-target protocol: a context that executes remotely sends the defaults request (66), which a target only receives"},
    {"exec.SetRequestVIInstance", "another instance of a busy subroutine VI: named, with no work given it (who makes it, and the number the caller's error stop is handed)"},
    {"ExecCommandServices.reportResetToHost", "VI notices of the host-target protocol: the report of a data space's reset is named with no message for it (a host hears of resets through the reset requests' answers and the clean-up notices)"},
    {"ExecCommandServices.firstCloneInstance", "clone instances of a VI: named, with no work given it (the list whose first data space Reset and Resume would take)"},
    {"ExecCommandServices.applyVIState", "VI execution states: a state applied on the user-interface "
     "system is message 9's work (updateVIExecStateAfterRun), which has none; a panel window's is empty here"},
    {"MainEventServices.updateVIExecStateAfterRun", "VI execution states: the user-interface half of a running or idle announcement, named with no work beyond the panel operations of applyVIState"},
    {"MainEventServices.rtEmbLaunchDone", "host-target protocol: called at the end of a built application's launch, and no host-target operation is given for it"},
};

class EngineWiringTest : public SandboxedEngineTest {};

std::vector<std::string> Minus(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

TEST_F(EngineWiringTest, OnlyHooksOfServicesNotYetBuiltStayEmpty) {
    std::vector<std::string> listed;
    for (Unwired const& u : kUnwired)
        listed.emplace_back(u.hook);
    std::vector<std::string> const empty = UnwiredHooks();
    for (std::string const& hook : Minus(empty, listed))
        ADD_FAILURE() << hook << " is empty in the running engine: install its provider";
    for (std::string const& hook : Minus(listed, empty))
        ADD_FAILURE() << hook << " is installed now: take it off the list";
}

// The error-code lookup, the release of its texts, the preference record and
// the servers its commit restarts are filled at start-up; the lookup's slot
// is one the census counts, so the list above covers it.
TEST_F(EngineWiringTest, ErrorTextsAndPreferencesAreWired) {
    EXPECT_EQ(GetVRQBridgeHooks().getOneErrorCode, &LookUpErrorCode);
    EXPECT_NE(GetVRQBridgeHooks().fileInArchive, nullptr);
    EXPECT_EQ(GetStartupStepHooks().releaseErrorCodeTexts, &ClearErrorCaches);
    EXPECT_NE(GetRTBuildHooks().getPrefsToSend, nullptr);
    EXPECT_NE(GetPrefServerHooks().tsSetServerStatus.load(), nullptr);
    EXPECT_NE(GetPrefServerHooks().webServerSetStatus.load(), nullptr);
    HookSlotsRestored const hooks;
    VRQBridgeHooks bridges = GetVRQBridgeHooks();
    bridges.getOneErrorCode = nullptr;
    SetVRQBridgeHooks(bridges);
    HookNames const empty = EmptyHookSlots();
    EXPECT_NE(std::find(empty.begin(), empty.end(), "data.SetVRQBridgeHooks.getOneErrorCode"), empty.end());
}

// The conversion of an Int32 into a user-defined refnum registers a session
// of the refnum's kind with the value as its session word; a kind that no
// driver registered has no close procedure to clean it up with (1).
TEST_F(EngineWiringTest, AnInt32BecomesASessionOfAUserDefinedRefnum) {
    TDR const refnumType = GMMakeUDRefnumType(20, "WiringKind", "WiringClass");
    ASSERT_FALSE(refnumType.IsEmpty());
    int32_t const value = 0x1234;
    uint32_t refnum = 0;
    EXPECT_EQ(NumericBuiltInTD(0x03).CopyDataConvert(refnumType, &value, &refnum, 0), mgArgErr);
    ASSERT_NE(refnum, 0u);
    uint32_t session = 0;
    int32_t found = 0;
    EXPECT_EQ(GMCookieToSesn(refnum, &session, &found), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(session, 0x1234u);
    RefObjRemove(refnum);
}

// Without a context the unknown one answers: its configuration's default
// precision, double, lowers extended floating point.
TEST_F(EngineWiringTest, ContextsLowerExtendedPrecisionToTheirDefault) {
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0B, nullptr), 0x0A);
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0E, nullptr), 0x0D);
    EXPECT_EQ(ClampFloatPrecisionForContext(0x09, nullptr), 0x09);
}

// The start-up lets greetings in at its end, and the application
// properties switch a context's VI server through the server itself.
TEST_F(EngineWiringTest, TheVIServerOfAContextStartsAndStopsThroughItsProperties) {
    EXPECT_EQ(gTSIncommingConnsAllowed, 1);
    ZBContext* const context = ZBContextList().First();
    ASSERT_NE(context, nullptr);
    int32_t const port = context->Config().tcpPort;
    context->Config().tcpPort = 0;
    // No locator answers: publishing fails and the server runs all the same.
    uint16_t const locator = gSvcLocPort;
    gSvcLocPort = 0;
    ASSERT_EQ(TSSetServerStatus(context, 1), mgNoErr);
    EXPECT_TRUE(SvcLocRegisteredNames().empty());
    EXPECT_NE(TSGetServerStatus(context), 0);
    EXPECT_GT(TSServerPort(context), 0);
    EXPECT_EQ(TSSetServerStatus(context, 0), mgNoErr);
    EXPECT_EQ(TSGetServerStatus(context), 0);
    EXPECT_EQ(TSServerPort(context), -1);
    context->Config().tcpPort = port;
    gSvcLocPort = locator;
}

// Project references reach their fixed answers through the node hooks, the
// callback slot and the TCP server's release; the class test follows the
// class table's descendants.
TEST_F(EngineWiringTest, ProjectReferencesAnswerThroughEveryEntry) {
    auto const release = reinterpret_cast<MgErr (*)(uint32_t)>(GenCallbackSlotRoutine(816));
    ASSERT_NE(release, nullptr);
    auto const nodeRelease = gProjRefRelease.load();
    ASSERT_NE(nodeRelease, nullptr);
    for (uint32_t ref : {0u, 0x00100001u}) {
        EXPECT_EQ(release(ref), 1043) << ref;
        EXPECT_EQ(nodeRelease(74, ref), 1043) << ref;
        EXPECT_EQ(TSReleaseServerRef(kTSProjRefs, ref), 1043) << ref;
    }
    auto const isProject = gIsProjRefClass.load();
    ASSERT_NE(isProject, nullptr);
    for (int32_t id : {73, 74, 81, 82, 84, 85, 93, 94, 96, 97, 98, 99, 104, 111, 112})
        EXPECT_TRUE(isProject(id)) << id;
    // Library below project item, scene object below scene node, the box
    // below scene geometry.
    EXPECT_TRUE(TDZBObjClassIsA(80, 74));
    EXPECT_TRUE(TDZBObjClassIsA(105, 104));
    for (int32_t id : {80, 95, 105, 113})
        EXPECT_TRUE(isProject(id)) << id;
    for (int32_t id : {91, 2, 1, 75, -1, 0x10000})
        EXPECT_FALSE(isProject(id)) << id;
}

// Aliases the host sends reach the default alias table, which the
// call-by-reference nodes' lookup reads; a name that is no alias comes back
// itself with 1.
TEST_F(EngineWiringTest, HostAliasesAreResolvedByTheNodesLookup) {
    ASSERT_NE(GenCallbackSlotRoutine(821), 0u);
    auto const setAlias = gRTAliasHooks.setMachineAlias.load();
    auto const lookup = gGetMachineAliasAttributes.load();
    ASSERT_TRUE(setAlias && lookup);
    EXPECT_EQ(setAlias("rig", "10.0.0.7"), mgNoErr);
    EXPECT_EQ(setAlias("bench", "bench.local"), mgNoErr);
    ZBContext* const context = ZBContextList().First();
    struct Case {
        char const* name;
        MgErr err;
        char const* address;
    } const cases[] = {{"rig", 0, "10.0.0.7"}, {"bench", 0, "bench.local"}, {"nowhere", 1, "nowhere"}};
    for (Case const& c : cases) {
        LStrHolder const name = HeldLStr(c.name);
        LStrHandle address = nullptr;
        EXPECT_EQ(lookup(context, name.get(), &address), c.err) << c.name;
        LStrHolder const held(address);
        EXPECT_EQ(LStrText(address), c.address);
    }
    DisposeDefaultMachineAliases();
}

// Every target holds the tag service of instrument I/O: the built-in
// provider of a class is registered on first use for the context's
// reference, and the context's registrations go when it leaves.
TEST_F(EngineWiringTest, TargetsHoldTheTagServiceWithItsRegistrations) {
    ZBContext* const context = ZBContextList().First();
    TargetTagServiceImp* const service = ContextTagService(context);
    ASSERT_NE(service, nullptr);
    ConstPStr const cls = reinterpret_cast<ConstPStr>("\x0C" "OpenSessions");
    EXPECT_EQ(service->FindProvider(context->App().SelfRef(), cls, 1), GetTagCompatibilityNameProvider());
    EXPECT_EQ(TargetTagFindProvider(context, cls, 0), GetTagCompatibilityNameProvider());
    EXPECT_EQ(service->ForgetContextRegistrations(context), mgNoErr);
    EXPECT_EQ(TargetTagFindProvider(context, cls, 0), nullptr);
}

// Every link-reference kind is registered before the first VI can load,
// those of the libraries above the linker too.
TEST_F(EngineWiringTest, TheStartUpRegistersEveryLinkReferenceKind) {
    EXPECT_TRUE(MissingLinkRefTypes().empty());
    EXPECT_EQ(LinkRefReg::Count(), static_cast<int32_t>(std::size(kLinkRefTypeCodes)));
}

// The start-up fills the settings: the folders, then the preferences with
// the default VI search path.
TEST_F(EngineWiringTest, TheStartUpReadsTheSettings) {
    EXPECT_NE(gZBConfigSettings.tempDir, nullptr);
    EXPECT_NE(gZBConfigSettings.statusLogPath, nullptr);
    EXPECT_NE(gZBConfigSettings.tcpAccess, nullptr);
    ASSERT_NE(ZBConfigVISearchPath(), nullptr);
    EXPECT_EQ(HObjListData(ZBConfigVISearchPath())->count, 6);
    EXPECT_EQ(gFoundVIPathIndex, 1);
    // The code-generation settings name this engine's own processor.
    ASSERT_NE(gCompile, nullptr);
    EXPECT_EQ(gCompile->targetProcessor, kZBProcessorCode);
    EXPECT_EQ(gCompile->cacheAlign, 8);
}

// A second start in the process, after a full shutdown, finds nothing of the
// first: no handle of the memory manager that stopped, no type object made
// over it.
TEST(EngineRestartTest, TheEngineStartsAgainAfterAFullShutdown) {
    HookSlotsRestored const hooks;
    for (int run = 1; run <= 3; ++run) {
        HostRootSandbox const root;
        MgErr const started = StartEngine(root);
        EXPECT_EQ(started, mgNoErr) << "run " << run;
        StopEngine(started);
    }
}

// Each context's name and the port of its host-target listener (0 for
// none).
std::vector<std::pair<std::string, uint16_t>> HostTargetPorts() {
    std::vector<std::pair<std::string, uint16_t>> out;
    PtrList<ZBContext> const& contexts = ZBContextList();
    for (size_t i = 0; i < contexts.Size(); ++i) {
        ZBContext* const context = contexts.At(i);
        unsigned char const* const name = ZBContextName(context);
        TargetExecBehavior* const behavior = context->GetExecBehavior();
        RTProtocol* const protocol = behavior ? behavior->GetRTProtocol() : nullptr;
        out.emplace_back(std::string(reinterpret_cast<char const*>(name + 1), name[0]),
                         protocol ? RTListenerPort(protocol) : 0);
    }
    return out;
}

// The editor's and the auto-launch context run beside the main application
// context, but only the main context listens for a development host and
// publishes its port.
TEST(EngineHostTargetTest, OnlyTheMainContextListensAndPublishesItsServiceName) {
    HookSlotsRestored const hooks;
    HostRootSandbox const root;
    {
        std::filesystem::create_directories(root.Host("/c"));
        std::ofstream ini(root.Host("/c/ql-rt.ini"));
        ini << "[zbrt]\nRT_FPProtocol.Port=0\n";
    }
    wire::FakeLineServer locator;
    ASSERT_NE(locator.Port(), 0);
    uint16_t const savedLocator = gSvcLocPort;
    gSvcLocPort = locator.Port();
    MgErr const started = StartEngine(root);
    EXPECT_EQ(started, mgNoErr);
    if (started == mgNoErr) {
        std::vector<std::string> names;
        std::vector<std::string> listening;
        uint16_t mainPort = 0;
        for (auto const& [name, port] : HostTargetPorts()) {
            names.push_back(name);
            if (port) {
                listening.push_back(name);
                mainPort = port;
            }
        }
        EXPECT_NE(std::find(names.begin(), names.end(), "QL.ZB.Editor"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "QL.ZB.AutoLaunch"), names.end());
        EXPECT_EQ(listening, std::vector<std::string>{"Main Application Instance"});

        std::vector<std::string> published;
        for (std::string const& name : SvcLocRegisteredNames())
            if (name.find("RTServiceName") != std::string::npos)
                published.push_back(name);
        EXPECT_EQ(published, std::vector<std::string>{"Main Application Instance/RTServiceName"});
        // The one name published tells the port the main context listens on.
        std::vector<std::string> asked;
        for (std::string const& request : locator.Requests())
            if (request.rfind("GET publish?", 0) == 0 && request.find("RTServiceName") != std::string::npos)
                asked.push_back(request);
        EXPECT_EQ(asked.size(), 1u);
        for (std::string const& request : asked) {
            EXPECT_EQ(request.rfind("GET publish?" + SvcLocEscape("Main Application Instance/RTServiceName") + "=", 0),
                      0u)
                << request;
            EXPECT_NE(request.find(SvcLocEscape("Port=" + std::to_string(mainPort) + "\r\n")), std::string::npos)
                << request;
        }
    }
    StopEngine(started);
    gSvcLocPort = savedLocator;
}

}  // namespace ZB_FILE_LOCAL
