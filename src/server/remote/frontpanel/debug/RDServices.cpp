// The remote-debugging server's entries in the tables of the layers below:
// each context's server object, the host listener's refusal while a
// debugging client is admitted, the main event procedure's debug lookups
// and notices, and the application properties of the debug server.
#include <new>
#include <string>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "diagram/calls/DebugNotices.h"
#include "diagram/calls/ProbeServices.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "editor/vistate/VIStateNotices.h"
#include "execsupp/fileio/RemotePanelDialogs.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/text/ZBSubString.h"
#include "server/panel/FPObserver.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/refs/VIServerHooks.h"

namespace {


MgErr StartServer(ZBContext* context, int32_t enabled, void** globals) {
    auto* const server = new (std::nothrow) RDProtocolGlobals();
    if (!server)
        return mFullErr;
    *globals = server;
    return server->InitWithContext(context, enabled);
}

void DeleteServer(void* globals) {
    auto* const server = static_cast<RDProtocolGlobals*>(globals);
    server->UnInit();
    delete server;
}

// A posted message may name an object that went since, or none of a VI.
ProtocolConnection* FindVIConnection(void* viLinkObj, DataSpace** ds) {
    VirtualInstrument* const vi =
        DownLoadableLinkObj::IsLive(viLinkObj) ? VIOfLinkObj(static_cast<LinkObj*>(viLinkObj)) : nullptr;
    FPServerConnection* const conn = RDFindVIConnection(vi);
    if (conn && ds)
        *ds = VIDataSpace(vi);
    return reinterpret_cast<ProtocolConnection*>(conn);
}

// The message to the debugging client that controls the VI, with the VI's
// references; nothing without one.
template <uint32_t OpCode>
void TellDebugger(VirtualInstrument* vi) {
    RemoteFPObserver* observer = nullptr;
    if (FPServerConnection* const conn = RDFindVIConnection(vi, &observer)) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, OpCode, static_cast<uint32_t>(observer->viRefC),
                          static_cast<uint32_t>(observer->viRefS));
        conn->SendPacket(&msg, 0);
    }
}

MgErr ServerName(ZBContext* context, LStrHandle* name) {
    RDProtocolGlobals const* const server = RDServerOf(context);
    if (!server)
        return kAppPropNotAvailableErr;
    std::string const& text = server->ServiceName();
    return LStrHandleSetFromBuf(name, text.data(), static_cast<int32_t>(text.size()));
}

MgErr ServerRunning(ZBContext* context, int32_t* running) {
    if (!context || !context->IsActive())
        return kAppPropNotAvailableErr;
    RDProtocolGlobals const* const server = RDServerOf(context);
    *running = server && server->Listening() ? 1 : 0;
    return mgNoErr;
}

// The property's switch: the server object starts or stops its listener;
// a context without one makes it when switched on.
MgErr SetServerRunning(ZBContext* context, int32_t on) {
    if (!context || !context->IsActive())
        return kAppPropNotAvailableErr;
    RDProtocolGlobals* const server = RDServerOf(context);
    if (!server) {
        if (!on)
            return mgNoErr;
        context->Config().debugServerEnabled = 1;
        return context->InitRemoteDebugProtocol();
    }
    MgErr err = mgNoErr;
    if (on && !server->Listening())
        err = server->StartListener();
    else if (!on && server->Listening())
        err = server->StopListener();
    if (!err)
        context->Config().debugServerEnabled = on ? 1 : 0;
    return err;
}

void AttachLaunchedVIs(ZBContext* context) {
    if (RDProtocolGlobals* const server = RDServerOf(context))
        server->CollectTopLevelVIs();
}

}  // namespace

void InstallRDServices() {
    ContextServices& contexts = GetContextServices();
    contexts.rdStart = StartServer;
    contexts.rdDelete = DeleteServer;
    auto const admitted = [](ZBContext* context) { return RDFindContextConnection(context) != nullptr; };
    GetRTActionHooks().remoteDebugClientAdmitted = admitted;
    gProbeHostHooks.contextHasRDConnection.store(admitted);
    MainEventServices& events = GetMainEventServices();
    events.rdFindVIConnection = FindVIConnection;
    // A step, execution highlighting, a pause and a file dialog of a VI the
    // client debugs.
    events.rdNotifyVIStep = TellDebugger<kFPServerDbgVIState>;
    gDiagramDebugHooks.rdAddHiliteVI.store(TellDebugger<kFPServerAddHiliteVI>);
    SetVINoticeSender(VINotice::kRDSetVIPaused,
                      [](VirtualInstrument* vi, intptr_t, intptr_t) { TellDebugger<kFPServerSetVIPaused>(vi); });
    gRemoteDebugFileDialogNotice.store([](VirtualInstrument* vi, bool begins) {
        begins ? TellDebugger<kFPServerBeginFileDialog>(vi) : TellDebugger<kFPServerEndFileDialog>(vi);
    });
    events.rdAttachLaunchedVIs = AttachLaunchedVIs;
    // A debugging client is not told of node flag changes on this target.
    gDiagramDebugHooks.rdNodeFlagNotice.store([](uint32_t, int32_t, uint8_t, int32_t) {});
    GetVIServerHooks().rdNotifyVIOpenedByRef.store(
        [](VirtualInstrument* vi, AppRefCore* owner, VIReference_t, AsyncRef** pending) {
            return RDGetVIRef(vi, owner, pending);
        });
    AppServerHooks& app = GetAppServerHooks();
    app.debugServerName.store(ServerName);
    app.debugServerRunning.store(ServerRunning);
    app.debugServerSetRunning.store(SetServerRunning);
}
