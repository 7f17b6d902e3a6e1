// The remote-debugging server's entries in the tables of the layers below:
// each context's server object, the host listener's refusal while a
// debugging client is admitted, and the main event procedure's debug
// lookups and notices.
#include <new>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/panel/FPObserver.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/frontpanel/RDProtocolGlobals.h"

namespace {

constexpr uint32_t kFPServerDbgVIState = 85;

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

ProtocolConnection* FindVIConnection(void* viLinkObj, DataSpace** ds) {
    VirtualInstrument* const vi = viLinkObj ? static_cast<VILinkObj*>(viLinkObj)->GetVI() : nullptr;
    FPServerConnection* const conn = RDFindVIConnection(vi);
    if (conn && ds)
        *ds = VIDataSpace(vi);
    return reinterpret_cast<ProtocolConnection*>(conn);
}

// The step of a VI that a debugging client controls: its debugging state.
void NotifyVIStep(VirtualInstrument* vi) {
    RemoteFPObserver* observer = nullptr;
    if (FPServerConnection* const conn = RDFindVIConnection(vi, &observer)) {
        FPMsgInfo msg;
        conn->InitMsgInfo(&msg, kFPServerDbgVIState, static_cast<uint32_t>(observer->viRefC),
                          static_cast<uint32_t>(observer->viRefS));
        conn->SendPacket(&msg, 0);
    }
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
    GetRTActionHooks().remoteDebugClientAdmitted = [](ZBContext* context) {
        return RDFindContextConnection(context) != nullptr;
    };
    MainEventServices& events = GetMainEventServices();
    events.rdFindVIConnection = FindVIConnection;
    events.rdNotifyVIStep = NotifyVIStep;
    events.rdAttachLaunchedVIs = AttachLaunchedVIs;
}
