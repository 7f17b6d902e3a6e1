/*
 * Connects the front-panel protocol to the web server, the main event procedure, the panel
 * observers and the VI server by filling their hook tables. A socket handed over by the web server
 * becomes a connection in FPPTakeOverConnection, which starts the first read. Later the main event
 * procedure turns an id into an opaque connection pointer and passes it back to the read and write
 * entries. The kept VI images and the server's enabled flag live in gFP.
 */
#include "server/remote/frontpanel/FrontPanelServices.h"

#include <cstring>

#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "exec/code/ResetList.h"
#include "exec/sched/ExecRunServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "server/panel/PanelHooks.h"
#include "server/panel/RZBVIImageList.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"
#include "server/remote/frontpanel/FPVIServerMethodsInstall.h"
#include "server/remote/frontpanel/connection/FPClientCodePtrs.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/control/FPControl.h"
#include "server/remote/frontpanel/debug/FPDebugOps.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/remote/frontpanel/panelops/FPPDialogSubVIPanels.h"
#include "server/remote/frontpanel/panelops/FPPResetAsyncRefs.h"
#include "server/remote/frontpanel/panelops/FPPVIServices.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/remote/frontpanel/debug/RDElementStops.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/web/WebFPPHandOver.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// The main event procedure knows connections only by an opaque type.
FPConnection* FromEvent(ProtocolConnection* connection) {
    // The cast changes the type and not the address, so the pointer must be one that
    // resolveConnectionID below made with the opposite cast.
    return reinterpret_cast<FPConnection*>(connection);
}

// A downloaded VI's image, copied into gFP's list for the panel clients.
void KeepVIImage(VirtualInstrument* vi, uint8_t const* image, int32_t size) {
    // Without a list, a VI or any bytes nothing is kept, and the download is not told.
    RZBVIImageList* const list = gFP.ImageList();
    if (!list || !vi || !image || size <= 0)
        return;
    // The list gets a handle of its own, so it does not depend on the caller's image buffer after
    // the return.
    UHandle const copy = DSNewHandle(static_cast<uint32_t>(size));
    if (!copy)
        return;
    std::memcpy(*copy, image, static_cast<size_t>(size));
    // The list owns the copy once Add succeeds; after a failure it still belongs here and is
    // freed.
    if (list->Add(vi, copy) != mgNoErr)
        DSDisposeHandle(copy);
}

}  // namespace

MgErr FPPTakeOverConnection(ProtocolGlobals*, MagicCookie_t socket, unsigned char const* name, uint32_t ipAddr,
                            uint16_t port) {
    FPServerConnection* const conn = NewFPServerConnection(name, ipAddr, port, socket, false);
    if (!conn) {
        // No connection exists yet to own the socket, so it is closed directly.
        GetFPSocketCalls().close(socket);
        return mFullErr;
    }
    conn->state = kConnIdle;
    int32_t on = 1;
    if (MgErr const err = GetFPSocketCalls().setNoDelay(socket, 0, &on)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "FPPTakeOverConnection: NCSetOption failed.";
        // From here on the connection is closed instead of the bare socket, and the caller gets
        // the option's error.
        conn->CloseNow(err);
        return err;
    }
    // Until the client opens, the supervision only waits for its close time.
    conn->StartInactivityTimer();
    // The result of this first read is passed on as it is, so a pending read reaches the caller as
    // a non-zero code.
    return FPReadPendingMsges(conn);
}

void InstallFrontPanelServices() {
    // Goes first, so that the connections' own hooks are filled before the hand-over entry that
    // can create a connection.
    InstallFPConnectionHooks();
    GetWebHandOverHooks().fppTakeOverConnection.store(
        [](MagicCookie_t socket, unsigned char const* name, uint32_t ipAddr, uint16_t port) {
            return FPPTakeOverConnection(nullptr, socket, name, ipAddr, port);
        });
    GetPanelHooks().sendPacket.store([](Connection* conn, FPMsgInfo* msg, int32_t atHead) {
        // A null connection or one of another class gives a null here and is answered with
        // mgArgErr.
        auto* const fp = dynamic_cast<FPServerConnection*>(conn);
        return fp ? fp->SendPacket(msg, atHead) : MgErr{mgArgErr};
    });
    MainEventServices& me = GetMainEventServices();
    me.resolveConnectionID = [](intptr_t id) {
        // Hides the connection's type from the main event procedure; FromEvent restores it.
        return reinterpret_cast<ProtocolConnection*>(ResolveConnectionID(static_cast<MagicCookie_t>(id)));
    };
    me.fppReadPendingMsgs = [](ProtocolConnection* connection) { return FPReadPendingMsges(FromEvent(connection)); };
    me.fppWritePendingMsges = [](ProtocolConnection* connection) {
        return FPPWritePendingMsges(FromEvent(connection));
    };
    me.fppBackground = FPPWriteAllPendingMsges;
    me.cleanUPFPPConnections = FPPCleanUpConnections;
    me.fppTimerTask = FPPTimerTask;
    // The same clean-up is registered twice, for the main event procedure above and for the VI
    // life hooks here.
    GetVILifeHooks().cleanUpFPPConnections.store(FPPCleanUpConnections);
    // Only registered here: gFP is initialised when the start-up step calls this, not during the
    // installation.
    GetStartupStepHooks().initFPProtocolGlobals = [] { return gFP.Init(); };
    gRTDownloadHooks.keepVIImage.store(KeepVIImage);
    // The second argument is ignored; only the data space is needed to set the code pointers.
    gExecRunHooks.fppInitCodePtrs.store([](DataSpace* ds, void*) { SetFPClientCodePtrs(ds); });
    // A reset frees the elements waiting for clients and writes the panels'
    // queued messages before its own.
    gResetFlushRemotePanels.store(FPPFlushForReset);
    InstallFPPVIOperations();
    InstallFPPDialogs();
    InstallFPPSubVIPanels();
    InstallFPDebugOps();
    InstallRDElementStops();
    // Application properties 65 and 66.
    GetAppServerHooks().fpConnectionStatus.store(FPGetConnectionStatus);
    // Application property 67.
    GetAppServerHooks().fpServerEnabled.store([] { return gFP.serverEnabled.load(); });
    // Any non-zero value is stored as 1, so -1 also reads back as 1.
    GetAppServerHooks().fpSetServerEnabled.store([](int32_t on) { gFP.serverEnabled = on != 0 ? 1 : 0; });
    // Application methods 2030, 2034 and 2050, VI methods 1072 and 1073.
    InstallFPVIServerMethods();
    InstallRDServices();
}
