/*
 * Builds the observer notice and queues it on a connection's protocol; the panel code reaches it
 * through a hook that must be installed first.
 */
#include "server/remote/paneldata/RTObserverNotices.h"

#include "context/execbehavior/RTOpCodes.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "vi/VirtualInstrument.h"

MgErr NoticeFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote) {
    if (!vi)
        return mgArgErr;
    // The validity test stands first because m_zbCntxPtr may be read only from a live connection.
    if (!IsValidRTConnection(conn) || !conn->m_zbCntxPtr)
        return mgNoErr;
    MsgInfo msg;
    InitMsgInfo(conn->context, &msg, kOpUpdateFPObserverStatus, vi->GetLinkObj(), conn->m_zbCntxPtr, conn);
    msg.params[1] = static_cast<uint32_t>(status);
    msg.params[2] = static_cast<uint32_t>(hasRemote);
    return RTSendMsg(conn->m_zbCntxPtr, &msg, conn);
}

void InstallRTObserverNotices() {
    GetPanelHooks().sendObserverStatus.store(
        [](RTEmbConnection* conn, VirtualInstrument* vi, int32_t status, int32_t hasRemote) {
            // The hook returns nothing, so the queueing's result is dropped.
            NoticeFPObserverStatus(conn, vi, status, hasRemote);
        });
}
