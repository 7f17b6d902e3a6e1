/*
 * Fills the connection layer's hook table, so that connections reach message handling, packet
 * building, clone disposal, control timers and the debug-server lookup without including the
 * folders that hold them. The member calls are wrapped in captureless lambdas that take the
 * connection as their first argument. InstallFrontPanelServices runs this before it fills any
 * other table.
 */
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"

#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"
#include "server/remote/frontpanel/control/FPControl.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"

void InstallFPConnectionHooks() {
    FPConnectionHooks& hooks = GetFPConnectionHooks();
    hooks.commandAction.store([](FPServerConnection* conn, MgErr err) { return conn->PerformReceived(err); });
    hooks.buildPacket.store(
        [](FPServerConnection* conn, FPMsgInfo& msg, uint32_t* length) { return conn->FillPacket(msg, length); });
    // The observer is removed first, because the disposal after it depends on whether the VI is
    // still observed.
    hooks.releaseClientVI.store([](FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref) {
        FPPRemoveRemoteObserver(vi, conn, 0, ref, 1);
        FPPDisposeCloneWhenUnobserved(vi);
    });
    hooks.startControlTimer.store(FPPStartControlTimer);
    hooks.stopControlTimer.store(FPPStopControlTimer);
    hooks.debugServerOf.store(
        [](ZBContext const* context) -> ProtocolGlobals const* { return RDServerOf(context); });
}
