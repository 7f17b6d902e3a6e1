/*
 * Stores the remote-panel server's functions in the VI server's hook table, through which its
 * methods reach them; closing a connection to another server gets the unsupported-method result
 * whatever its arguments are.
 */
#include "server/remote/frontpanel/FPVIServerMethodsInstall.h"

#include "server/remote/frontpanel/admission/FPPluginEntries.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/panelops/FPPClientDisconnect.h"
#include "server/vis/app/AppServerHooks.h"

void InstallFPVIServerMethods() {
    AppServerHooks& hooks = GetAppServerHooks();
    hooks.fpGetNetLoadData.store(FPGetNetLoadData);
    hooks.fpGetVIConnectionStatus.store(FPGetVIConnectionStatus);
    hooks.fppDisconnectRemoteClient.store(FPPDisconnectRemoteClient);
    // This engine opens no panel of another's server: nothing to close.
    hooks.fpCloseConnectionToServer.store([](LStrHandle, LStrHandle, uint16_t) { return FPPUnsupportedRemoteMethod(); });
}
