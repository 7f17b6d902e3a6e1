/*
 * Runs three requests of a server connection that name a VI by the client's reference: the gate
 * for controller-only op-codes, the close of a panel, and the sending of the VI state. The first
 * two resolve the reference first and give up when it leads to no VI.
 */
#include "server/remote/frontpanel/commands/FPServerHandlers.h"

#include <mutex>

#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "vi/VirtualInstrument.h"

bool FPPControllerAllows(FPServerConnection* conn, uint32_t opCode, uint32_t ref) {
    FPOpInfo const* const info = FPOpCodeInfo(opCode);
    // An op-code unknown to FPOpCodeInfo passes as well; only entries marked controllerOnly are
    // checked against the VI.
    if (!info || !info->controllerOnly)
        return true;
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    if (!vi)
        return false;
    // Held across both the lookup and the read of its connection, so the observer found is still
    // in the list when compared.
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    FPObserver* const controller = FPPFirstControllingObserver(vi);
    return controller && controller->GetConnection() == conn;
}

void FPPClientClosePanel(FPServerConnection* conn, uint32_t ref) {
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    // A reference may resolve without having been given to this client, so the connection's own
    // record decides too.
    if (!vi || conn->FindVIRefRecListEntryIdx(ref) < 0)
        return;
    FPPCloseClientVIRefOf(conn, vi, ref);
}

MgErr FPPSendVIState(FPServerConnection* conn, uint32_t ref) {
    FPMsgInfo msg;
    conn->InitMsgInfo(&msg, kFPServerVIState, 0, ref);
    return conn->SendPacket(&msg, 0);
}
