/*
 * Connects the TCP server to the layers below by storing its functions in their hook tables, so
 * that those layers can call it without naming it. InstallTCPServerServices only fills in
 * pointers: nothing is started or published until a hook is called. Small lambdas adapt functions
 * whose parameters differ from the hook's. The order of the stores matters in one place, where the
 * preference hooks copy a pointer from the application hooks.
 */
#include "server/tcp/TCPServerServices.h"

#include "context/app/ContextServices.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "editor/StartupStepHooks.h"
#include "editor/appres/PrefServerHooks.h"
#include "editor/base/MainEventServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "server/net/ServiceLocator.h"
#include "project/library/ProjectRefs.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/client/ObserverVectors.h"
#include "server/tcp/client/ProxyCalleeReset.h"
#include "server/tcp/client/RemoteAppNodeOpen.h"
#include "server/tcp/client/RemoteVICall.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/ServerRefReleases.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/panel/PanelHooks.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/dispatch/ObjRefHooks.h"
#include "server/vis/refs/VIServerHooks.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

MgErr DeleteServiceName(char const* name) {
    return SvcLocUnpublish(kLoopback, name, SvcLocTimeout());
}

// The server is stopped before the TCP layer beneath it is taken down.
void ShutdownTCPServer() {
    TSStopServer(nullptr);
    UnInitTCPServer();
}

}  // namespace

void InstallTCPServerServices() {
    InstallTSRequestKinds();
    // CRefPair reads this hook with an acquire load when it releases a leftover project reference;
    // until the store that release answers mgNotSupported.
    GetTSRefReleaseHooks().projRefRelease.store(ProjRefRelease, std::memory_order_release);
    GetVIServerHooks().tsConnectionCount.store(TSRegistryCount, std::memory_order_release);
    GetVIServerHooks().pxCalleeSendReset.store(TSPxCalleeSendReset, std::memory_order_release);
    GetVIServerHooks().startRemoteVICall.store(TSStartRemoteVICall, std::memory_order_release);
    gOpenRemoteAppRef.store(TSOpenRemoteAppRefForNode);
    GetPanelHooks().sendObjProperties.store(TSSendObserverProperties, std::memory_order_release);
    GetObjRefHooks().sendObjMethod.store(TSSendObserverMethod, std::memory_order_release);
    AppServerHooks& app = GetAppServerHooks();
    app.tsGetServerStatus.store([](ZBContext* context) { return TSGetServerStatus(context, nullptr); },
                                std::memory_order_release);
    app.tsSetServerStatus.store(TSSwitchServer, std::memory_order_release);
    PrefServerHooks& prefs = GetPrefServerHooks();
    // Copies the pointer stored just above, so this line has to stay after the store into
    // app.tsGetServerStatus; before it, the preference hook would get the old value.
    prefs.tsGetServerStatus.store(app.tsGetServerStatus.load(), std::memory_order_release);
    prefs.tsSetServerStatus.store(TSSwitchServer, std::memory_order_release);
    app.tsRestartServer.store(TSRestartContextServer, std::memory_order_release);
    app.tsAccessChanged.store(TSRecheckServerConns, std::memory_order_release);
    // Asks for the port only while the status is true; a server that is not running is reported as
    // -1, so a caller must not take the result as a port unchecked.
    app.tsServerPort.store(
        [](ZBContext* context) -> int32_t { return TSGetServerStatus(context, nullptr) ? TSGetServerPort(context) : -1; },
        std::memory_order_release);

    // These steps are plain function pointers, run later by the start-up and shutdown sequence and
    // not by this function.
    StartupStepHooks& steps = GetStartupStepHooks();
    steps.initServiceLocator = InitServiceLocatorClient;
    steps.disposeServiceLocator = UninitServiceLocatorClient;
    steps.initTCPServer = InitTCPServer;
    steps.shutdownTCPServer = ShutdownTCPServer;
    steps.allowIncomingConnections = TSAllowIncomingConnections;

    MainEventServices& main = GetMainEventServices();
    main.stopTCPServer = [] { TSStopServer(nullptr); };
    main.tcpServerHasConnections = [] { return TSServerConnCount() > 0; };
    // The clean-up of a context's VIs stops its server first.
    GetVILifeHooks().prepareContextCleanUp.store(TSStopServer);

    GetContextServices().registerServiceName = TSRegisterServiceName;
    GetExecBehaviorServices().deleteServiceName = DeleteServiceName;
}
