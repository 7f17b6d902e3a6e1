/*
 * Hands the two remote-panel requests to web server hooks through CallWebServerHook.
 * VIRemotePanelMethod picks the handler by selector, and each handler reads its parameters by
 * position, where a null from As stands for an absent one.
 */
#include "server/vis/vi/VIRemotePanelMethods.h"

#include "manager/report/LStr.h"
#include "manager/text/StringLStr.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/app/AppServerHooks.h"

namespace {

constexpr int32_t kDefaultPanelPort = 80;
constexpr int32_t kPStrMax = 255;

MgErr ClientConnections(VirtualInstrument* vi, AppMethodParams const& p) {
    int32_t controller = -1;
    MgErr err = mgNoErr;
    if (UHandle* const clients = p.As<UHandle>(1))
        err = CallWebServerHook(GetAppServerHooks().fpGetVIConnectionStatus, vi, clients, &controller);
    // Written even after the hook fails, so controller needs its -1 before the call.
    if (int32_t* const out = p.As<int32_t>(2))
        *out = controller;
    return err;
}

MgErr CloseConnectionToClient(VirtualInstrument* vi, AppMethodParams const& p) {
    LStrHandle const* const name = p.As<LStrHandle>(1);
    int32_t const length = name ? LHStrLen(*name) : 0;
    // No address of a client is longer than a Pascal string holds.
    if (length == 0 || length > kPStrMax)
        return mgArgErr;
    // One length byte and up to 255 characters: a 255-byte address fills all 256 bytes, and one of
    // 256 was refused above.
    unsigned char address[kPStrMax + 1] = {};
    LToPStr(**name, address);
    int32_t const* const port = p.As<int32_t>(2);
    return CallWebServerHook(GetAppServerHooks().fppDisconnectRemoteClient, vi, address,
                             port ? *port : kDefaultPanelPort);
}

}  // namespace

MgErr VIRemotePanelMethod(VirtualInstrument* vi, int32_t selector, AppMethodParams const& p) {
    return selector == 1072 ? ClientConnections(vi, p) : CloseConnectionToClient(vi, p);
}
