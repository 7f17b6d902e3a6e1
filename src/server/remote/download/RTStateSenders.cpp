#include "server/remote/download/RTStateSenders.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "project/library/ZBLibrary.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/download/RTVISignatures.h"
#include "vi/VirtualInstrument.h"

namespace {

// The message for the object's channel, queued.
MgErr QueueForChannel(RTConnection* conn, ChanInfo const& chan, uint32_t opCode, void* linkObj) {
    MsgInfo msg;
    InitMsgInfo(conn->context, &msg, opCode, linkObj, conn->m_zbCntxPtr, conn);
    msg.channelID = chan.channel;
    msg.hostChannelID = chan.remoteChannelID;
    return RTSendMsg(conn->m_zbCntxPtr, &msg, conn);
}

}  // namespace

MgErr RTSendVIStateInfo(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    RTConnection* const conn = RTServingConnection(vi);
    ChanInfo const* const chan = conn ? ChannelOf(conn, vi->GetLinkObj()) : nullptr;
    if (!chan)
        return mgNoErr;
    return QueueForChannel(conn, *chan, kOpVIStateInfo, vi->GetLinkObj());
}

MgErr RTSendObjectClosed(RTConnection* conn, DownLoadableLinkObj* obj, uint32_t opCode) {
    if (!obj)
        return mgArgErr;
    ChanInfo const* const chan = conn ? ChannelOf(conn, obj) : nullptr;
    if (!chan)
        return mgNoErr;
    MagicCookie_t const channel = chan->channel;
    MgErr const err = QueueForChannel(conn, *chan, opCode, nullptr);
    CloseChannel(conn, channel);
    obj->SetEzbChannel(0);
    return err;
}

MgErr RTQueueAck(RTConnection* conn, void* linkObj, uint32_t hostChannel, uint32_t replyOpCode, MgErr error,
                 uint32_t answeredSeq, uint32_t result) {
    if (!IsValidRTConnection(conn))
        return mgNoErr;
    MsgInfo msg;
    InitMsgInfo(conn->context, &msg, replyOpCode, linkObj, conn->m_zbCntxPtr, conn);
    auto* const obj = static_cast<DownLoadableLinkObj*>(linkObj);
    if (ChanInfo const* const chan = ChannelOf(conn, obj))
        msg.channelID = chan->channel;
    msg.hostChannelID = hostChannel;
    msg.ansSeqNo = answeredSeq;
    msg.error = error;
    msg.result = result;
    return RTSendMsg(conn->m_zbCntxPtr, &msg, conn);
}

void RTInstrumentClosed(VirtualInstrument* vi) {
    if (!vi)
        return;
    gRTCachedVISignaturesList.erase(vi);
    RTForgetHostBytes(vi->GetDataBlock());
    RTSendObjectClosed(RTServingConnection(vi), vi->GetLinkObj(), kOpInstrumentClosed);
}

void RTZBLibClosed(ZBLibrary* library, int32_t) {
    if (library)
        RTSendObjectClosed(RTServingConnection(library->Identity().GetContext()), library, kOpZBLibClosed);
}

void InstallRTHostNotices() {
    GetVILifeHooks().rtVIGoingAway.store(RTInstrumentClosed);
    gLibraryHostHooks.tellHostLibraryClosed.store(RTZBLibClosed);
}
