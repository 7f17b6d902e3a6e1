// The running engine's wiring: the real start-up installs every hook whose
// provider is built. What stays empty is listed here with the service that
// will fill it; a hook that gets installed, or one that empties, fails the
// census until this list says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/EngineStart.h"
#include "app/services/EngineServices.h"
#include "context/app/ZBContext.h"
#include "data/core/FloatPrecision.h"
#include "data/core/NumericBuiltInTDs.h"
#include "diagram/CodeGenSettings.h"
#include "editor/EngineStartup.h"
#include "editor/base/AppInfo.h"
#include "editor/events/AppInterface.h"
#include "editor/events/ModuleEntry.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/registry/LinkRefTypes.h"
#include "manager/ManagerInit.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/FourCharCode.h"
#include "manager/text/HObjList.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "platform/HostRootSandbox.h"
#include "server/net/ServiceLocator.h"
#include "server/tcp/ServerConnection.h"
#include "server/vis/app/AppServerHooks.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

struct Unwired {
    char const* hook;
    char const* provider;
};

constexpr Unwired kUnwired[] = {
    {"context.InstallTargetTagServiceFactory", "I/O name tag lists of instrument I/O"},
    {"exec.EventOracleHasRegistration", "the event oracle of the event primitives"},
    {"exec.EventOracleDispatch", "the event oracle of the event primitives"},
    {"VICodeVIServices.hasParamSource", "parameter sources of VI objects"},
    {"VICodeVIServices.afterProbesWanted", "flag word 10 of VI objects"},
    {"VICodeVIServices.dropAfterProbes", "flag word 10 of VI objects"},
    {"VICodeVIServices.remotePanelClient", "remote panels of the front-panel protocol"},
    {"ExecPanelDataServices.setUpDCODatum", "front-panel data"},
    {"FPDataHooks.fppSendActivity", "front-panel protocol"},
    {"FPDataHooks.fppObjectChanged", "front-panel protocol"},
    {"FPDataHooks.rtRemotePanelUpdate", "host-target protocol"},
    {"FPDataHooks.rtSynchronize", "host-target protocol"},
    {"FPDataHooks.chartProtocolState", "front-panel and host-target protocols"},
    {"VIStateNotices.RTSendVIState", "VI notices of the host-target protocol"},
    {"PanelHooks.sendPacket", "front-panel protocol"},
    {"VIStateNotices.RTSendSetOrClearVIFlags", "VI notices of the host-target protocol"},
    {"VIStateNotices.RTSendVIIdle", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawSetOrClearedSStep", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawSetVIBad", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawSetVIActive", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeIncDecReservedCount", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawReservedVI", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawClearVIReserved", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeSetVIRunning", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeSetVISuspended", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeActiveFPWindowsNonModal", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeSetVIRetrying", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeSetVIResuming", "VI notices of the host-target protocol"},
    {"VIStateNotices.NoticeDrawSetVIPaused", "VI notices of the host-target protocol"},
    {"VIStateNotices.FPPNotifyVIStateChange", "VI notices of the front-panel protocol"},
    {"VIStateNotices.FPPNotifyVIIdle", "VI notices of the front-panel protocol"},
    {"VIStateNotices.FPPNotifyVIRunning", "VI notices of the front-panel protocol"},
    {"VIStateNotices.FPPNotifyVIPaused", "VI notices of the front-panel protocol"},
    {"VIStateNotices.FPPSendVIStateMessage", "VI notices of the front-panel protocol"},
    {"ExecRunServices.hasCloneInstances", "clone instances of VIs"},
    {"ExecRunServices.createCloneInstances", "clone instances of VIs"},
    {"ExecRunServices.prepareFrontPanel", "front-panel data"},
    {"ExecRunServices.rebindDCOs", "front-panel data"},
    {"ExecRunServices.fppKeepsPanel", "front-panel protocol"},
    {"ExecRunServices.libraryHoldsForCompile", "project libraries"},
    {"ExecRunServices.compileNoLongerPending", "compilation of VIs"},
    {"ExecRunServices.updateDCOTypesFromDS", "front-panel data"},
    {"ExecRunServices.continuousRunRestart", "host-target protocol"},
    {"ExecRunServices.fppInitCodePtrs", "front-panel protocol"},
    {"ExecRunServices.rtSetAllDflts", "host-target protocol"},
    {"ExecProbeServices.enableAfterProbes", "probes of the diagram support"},
    {"ExecProbeServices.disposeAfterProbeFields", "probes of the diagram support"},
    {"ExecProbeServices.probeCallReturnCheck", "probes of the diagram support"},
    {"ExecProbeServices.probeRebindTerminals", "probes of the diagram support"},
    {"ExecProbeServices.resumeProbeWaiter", "probes of the diagram support"},
    {"ExecDebugServices.breakpointAt", "breakpoints of the diagram support"},
    {"ExecDebugServices.viPaused", "breakpoints of the diagram support"},
    {"ExecDebugServices.endPendingWaits", "breakpoints of the diagram support"},
    {"ExecDebugServices.endPanelDebugging", "panel observers and breakpoints"},
    {"ExecDebugServices.remoteElementStopped", "remote debugger of the host-target protocol"},
    {"ExecDebugServices.remoteElementReleased", "remote debugger of the host-target protocol"},
    {"ExecDebugServices.remoteHighlightRemoved", "remote debugger of the host-target protocol"},
    {"ExecDebugServices.remoteDebuggingEnded", "remote debugger of the host-target protocol"},
    {"ExecResetServices.flushRemotePanels", "pending work of the front-panel protocol"},
    {"exec.SetRequestVIInstance", "clone instances of subroutine VIs"},
    {"CleanupVIServices.notifyHostDSCleanup", "host-target protocol"},
    {"CleanupVIServices.notifyHostVIIdleCleanup", "host-target protocol"},
    {"data.SetVRQBridgeHooks.getOneErrorCode", "error-code texts of the error clusters"},
    {"VILinkHooks.linkObjStatus", "VI link objects"},
    {"VILinkHooks.libraryState", "project libraries"},
    {"VILinkHooks.libraryMemberState", "project libraries"},
    {"LinkerScriptHooks.loadScriptLinkObj", "script libraries of the diagram support"},
    {"VILifeHooks.viRefDestroy", "VI server references"},
    {"VILifeHooks.viServerRelease", "VI server references"},
    {"VILifeHooks.viRefsRetarget", "VI server references"},
    {"VIServerHooks.startRemoteVICall", "remote VI calls of the VI server over TCP"},
    {"VIServerHooks.pxCalleeSendReset", "remote VI calls of the VI server over TCP"},
    {"VILifeHooks.prepareContextCleanUp", "application and VI server"},
    {"VILifeHooks.fppHasPanel", "front-panel protocol"},
    {"VILifeHooks.fppCloseRemotePanels", "front-panel protocol"},
    {"VILifeHooks.cleanUpFPPConnections", "front-panel protocol"},
    {"VILifeHooks.unhookProbe", "probes of the diagram support"},
    {"VILifeHooks.untitledBaseName", "application resource files"},
    {"data.SetFlatTDOwnerContextProc", "link identities of the linker"},
    {"TDServices.findTypedefPath", "VI file location"},
    {"TDServices.eventToEventTypeEnum", "run-time primitives of events"},
    {"TDServices.codeGenAlignMode", "code-generation settings"},
    {"VIDebugServices.reentrantDebugSetting", "code-generation settings"},
    {"ContextServices.anyVIActive", "VI execution states"},
    {"ContextServices.resetActiveVIs", "reset of running VIs"},
    {"ContextServices.rdStart", "remote-debug protocol"},
    {"ContextServices.rdDelete", "remote-debug protocol"},
    {"ObjMgrServices.fireEvent", "event oracle of the run-time primitives"},
    {"ObjMgrServices.flushPendingEvents", "event oracle of the run-time primitives"},
    {"ObjMgrServices.eventRegistered", "event oracle of the run-time primitives"},
    {"ObjMgrServices.postGenClassEvent", "event oracle of the run-time primitives"},
    {"ObjMgrServices.releaseSessionEvents", "event oracle of the run-time primitives"},
    {"ObjMgrServices.resolvePseudoPath", "file locators of the application shell"},
    {"ObjMgrServices.objectTargetURL", "link identities"},
    {"ExecCommandServices.checkVITreeCode", "VI execution states of the application shell"},
    {"VIExecStates.debugConnectionActive", "remote-debugging server"},
    {"ExecCommandServices.panelNeedsUpdateAfterReset", "probes and breakpoints of the diagram support"},
    {"ExecCommandServices.reportResetToHost", "host-target protocol"},
    {"ExecCommandServices.firstCloneInstance", "clone instances of reentrant VIs"},
    {"ExecCommandServices.cloneRecord", "clone records of the VI server"},
    {"ExecCommandServices.cloneRecordVI", "clone records of the VI server"},
    {"ExecCommandServices.cloneRunsTopLevel", "clone records of the VI server"},
    {"ExecCommandServices.setCloneRunsTopLevel", "clone records of the VI server"},
    {"ExecCommandServices.runningVIRef", "VI references of the VI server"},
    {"ExecCommandServices.proxyResetVI", "proxy callers of the host-target protocol"},
    {"ExecCommandServices.applyVIState", "front-panel data"},
    {"ExecBehaviorServices.viDigestValue", "VI objects"},
    {"ShellServices.resolvePseudoPath", "file locators of the application shell"},
    {"ShellServices.encodePseudoPath", "file locators of the application shell"},
    {"MainEventServices.updateVIExecStateAfterRun", "VI execution states: no work given it yet"},
    {"MainEventServices.linkObjBuckets", "link objects of the linker"},
    {"MainEventServices.locateVIFile", "VI file location"},
    {"MainEventServices.loadUnderWay", "load state of the linker"},
    {"MainEventServices.debugNodeStopNotify", "diagram debugging"},
    {"MainEventServices.debugVIStopNotify", "diagram debugging"},
    {"MainEventServices.fppFindDialogConnection", "front-panel protocol"},
    {"MainEventServices.fppSuspendForDialog", "front-panel protocol"},
    {"MainEventServices.fppResumeFromDialog", "front-panel protocol"},
    {"MainEventServices.resolveConnectionID", "front-panel protocol"},
    {"MainEventServices.fppReadPendingMsgs", "front-panel protocol"},
    {"MainEventServices.fppWritePendingMsges", "front-panel protocol"},
    {"MainEventServices.handleRemoteVIEvent", "front-panel protocol"},
    {"MainEventServices.fppTimerTask", "front-panel protocol"},
    {"MainEventServices.cleanUPFPPConnections", "front-panel protocol"},
    {"MainEventServices.fppBackground", "front-panel protocol"},
    {"MainEventServices.rdFindVIConnection", "remote-debug protocol"},
    {"MainEventServices.fpServerSendDebugOp", "front-panel protocol"},
    {"MainEventServices.rtNotifyVISuspended", "host-target protocol"},
    {"MainEventServices.rtNotifyVIResumed", "host-target protocol"},
    {"MainEventServices.rtSendVIRunNotice", "host-target protocol"},
    {"MainEventServices.rtSendVIStepNotice", "host-target protocol"},
    {"MainEventServices.rdNotifyVIStep", "remote-debug protocol"},
    {"MainEventServices.rdAttachLaunchedVIs", "remote-debug protocol"},
    {"RTCommandHooks.attachFPHeap", "execution system (front-panel heap of a data space)"},
    {"RTCommandHooks.emptySSQ", "execution system (single-stepping queue)"},
    {"RTCommandHooks.removeFromHiliteList", "execution system (highlight list)"},
    {"RTCommandHooks.disposeHiliteList", "execution system (highlight list)"},
    {"RTCommandHooks.disableAfterProbes", "diagram probes (after-probes)"},
    {"RTCommandHooks.setPTabCallFlags", "diagram probes (probe table)"},
    {"RTCommandHooks.runSmartProbe", "diagram probes (smart probes)"},
    {"RTCommandHooks.setDCODefault", "front-panel data (defaults by compiled code)"},
    {"RTCommandHooks.releaseControl", "remote-panel operations (FPPReleaseControl)"},
    {"RTCommandHooks.releaseAppRes", "application start-up (application resource file)"},
    {"RTActionHooks.remoteDebugClientAdmitted", "remote-debugging server"},
    {"RTAliasHooks.setMachineAlias", "machine aliases of the project libraries"},
    {"RTDownloadHooks.attachProbe", "probes of the diagram support"},
    {"RTDownloadHooks.keepVIImage", "VI image list of the front-panel protocol"},
    {"RTBuildHooks.linkObjPath", "linker (paths of link objects)"},
    {"RTBuildHooks.buildHierarchyReport", "host-target VI trees and hierarchy reports"},
    {"RTBuildHooks.getPrefsToSend", "preference exchange with the host"},
    {"RTBuildHooks.buildRemoteTagRecord", "remote tag lists"},
    {"RTBuildHooks.findProbeValue", "probes of the diagram run-time support"},
    {"RTCloseHooks.notifyTagTargetState", "tag listeners of instrument I/O"},
    {"RTSingleStepHooks.deQSingleStepFirst", "single-stepping queues of the execution system"},
    {"RTSingleStepHooks.emptySSQIntoRunQ", "single-stepping queues of the execution system"},
    {"MainEventServices.rtEmbLaunchDone", "host-target protocol: named, with no work given it"},
    {"TSRefReleaseHooks.projRefRelease", "project references of the project libraries"},
    {"ObjRefHooks.rtAddObjRefMapping", "object-reference mapping of the host-target protocol"},
    {"ObjRefHooks.rtRemoteVIRef", "VI-reference twins of the host-target protocol"},
    {"ObjRefHooks.sendObjMethod", "object method requests of the VI server over TCP"},
    {"WebHandOverHooks.FPPTakeOverConnection", "front-panel protocol"},
    {"WebHandOverHooks.IsCGI", "VI calls by path of the C interface"},
    {"WebHandOverHooks.CGIBridge", "VI calls by path of the C interface"},
    {"WebHandOverHooks.HTTPServerRunning", "VI calls by path of the C interface"},
    {"StartupStepHooks.initEventOracle", "event oracle"},
    {"StartupStepHooks.initEventRefnumJars", "dynamic and user events"},
    {"StartupStepHooks.initFPProtocolGlobals", "front-panel protocol"},
    {"StartupStepHooks.initAutomationRefnumJar", "automation refnums"},
    {"StartupStepHooks.initDataConnBase", "data connections"},
    {"StartupStepHooks.initVisaManager", "VISA manager"},
    {"StartupStepHooks.gpibInit", "GPIB"},
    {"StartupStepHooks.initDataConnClient", "data connections"},
    {"StartupStepHooks.bindTavroEntryPoints", "Tavro library"},
    {"StartupStepHooks.releaseErrorCodeTexts", "error-code texts"},
    {"StartupStepHooks.disposeEventOracle", "event oracle"},
    {"StartupStepHooks.gpibUnInit", "GPIB"},
    {"StartupStepHooks.closeVisaManager", "VISA manager"},
    {"StartupStepHooks.disposeDataConnClient", "data connections"},
    {"StartupStepHooks.endTavroSession", "Tavro library"},
    {"StartupStepHooks.disposeDataConnBase", "data connections"},
    {"StartupStepHooks.disposeEventRefnumJars", "dynamic and user events"},
    {"RefnumValidityHooks.zbObject", "object references of the application and VI server"},
    {"RefnumValidityHooks.sharewire", "data connections"},
    {"RefnumValidityHooks.instrumentSession", "VISA and IVI sessions of instrument I/O"},
    {"RefnumValidityHooks.genericSession", "refnum-object lists of instrument I/O"},
    {"RefnumValidityHooks.queueOrNotifier", "queues and notifiers of the execution system"},
    {"RefnumValidityHooks.dynEventReg", "dynamic event registration"},
    {"RefnumValidityHooks.userEvent", "user events"},
    {"RefnumValidityHooks.fifo", "real-time FIFOs"},
};

using engine_start::StartEngine;
using engine_start::StopEngine;

// The engine as zbrt starts it, in a host root of its own.
class EngineWiringTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_hooks = std::make_unique<HookSlotsRestored>();
        s_sandbox = std::make_unique<HostRootSandbox>();
        s_started = StartEngine(*s_sandbox);
    }
    static void TearDownTestSuite() {
        StopEngine(s_started);
        s_sandbox.reset();
        s_hooks.reset();
    }
    void SetUp() override { ASSERT_EQ(s_started, mgNoErr); }

    // The hooks the start-up installs go with the suite.
    static inline std::unique_ptr<HookSlotsRestored> s_hooks;
    static inline std::unique_ptr<HostRootSandbox> s_sandbox;
    static inline MgErr s_started = mgNoErr;
};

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

}  // namespace ZB_FILE_LOCAL
