#include "server/remote/RTDebugNotices.h"

#include "context/execbehavior/RTOpCodes.h"
#include "diagram/calls/DebugNotices.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "vi/VirtualInstrument.h"

namespace {

// The host names a VI by its channel: one it was not given is not told.
RTConnection* HostOf(VirtualInstrument const* vi, uint32_t opCode) {
    auto const channel = GetRTChannelHooks().ezbChannel;
    if (!vi->GetLinkObj() || !channel || !channel(vi->GetLinkObj()))
        return nullptr;
    RTConnection* const conn = RTServingConnection(vi);
    if (!conn || opCode == kOpAddHiliteVI)
        return conn;
    return RTProtocolState(conn->m_zbCntxPtr) >= kRTProtoEstablished ? conn : nullptr;
}

uintptr_t Word(int32_t w) {
    return static_cast<uint32_t>(w);
}

}  // namespace

bool RTSendDebugNotice(VirtualInstrument* vi, uint32_t opCode, int32_t w0, int32_t w1, int32_t w2) {
    RTConnection* const conn = vi ? HostOf(vi, opCode) : nullptr;
    if (!conn)
        return false;
    MsgInfo msg;
    InitMsgInfo(vi->GetContext(), &msg, opCode, vi->GetLinkObj(), conn->m_zbCntxPtr, conn);
    if (opCode == kOpShowBreakObj) {
        msg.params[1] = Word(w0);
        msg.params[2] = Word(w1);
        msg.params[3] = Word(w2);
    }
    return RTSendMsg(conn->m_zbCntxPtr, &msg, conn) == mgNoErr;
}

void InstallRTDebugNotices() {
    gDiagramDebugHooks.hostNotice.store(RTSendDebugNotice);
}
