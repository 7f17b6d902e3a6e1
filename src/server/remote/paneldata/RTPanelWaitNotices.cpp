/*
 * Tells the host that a VI's panel opens or closes, or that the panel update queue wants to
 * synchronize, and keeps the waiting queue element where the host's answer can find it. Both entry
 * points reach the connection through HostFor, which insists on an established protocol and a
 * channel for the VI. Each records the element on the connection before sending and takes it back
 * when the send fails. RTNoticeExecPanel then resumes the element itself, while RTSynchronize
 * leaves that to its caller by returning false.
 */
#include "server/remote/paneldata/RTPanelWaitNotices.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr MgErr kNoProtocolErr = 64;

// 0 when the VI, its link object or the channel hook is missing; the callers below read 0 as no
// channel and send nothing.
MagicCookie_t ChannelOf(VirtualInstrument const* vi) {
    auto const channel = GetRTChannelHooks().ezbChannel;
    void* const linkObj = vi ? vi->GetLinkObj() : nullptr;
    return linkObj && channel ? channel(linkObj) : 0;
}

// An element may belong to another VI's data space than the one the notice is about. Without an
// element, or without a VI in its data space, the VI counts as its own caller.
VirtualInstrument* CallerOf(VirtualInstrument* vi, QElement const* element) {
    DSHeader const* const ds = element ? element->ds : nullptr;
    return ds && ds->vi ? static_cast<VirtualInstrument*>(ds->vi) : vi;
}

// The serving connection of an established host that gave the VI a
// channel; null otherwise.
RTConnection* HostFor(VirtualInstrument* vi) {
    RTConnection* const conn = RTServingConnection(vi);
    if (!conn || !ChannelOf(vi) || RTProtocolState(conn->m_zbCntxPtr) < kRTProtoEstablished)
        return nullptr;
    return conn;
}

// Queues the notice, the element parked first so that the host's answer
// always finds it; false when nothing was queued.
bool Queue(uint32_t opCode, DataSpace* ds, int32_t word, QElement* element, int32_t wait) {
    VirtualInstrument* const vi = ds->VI();
    MagicCookie_t const callerChannel = ChannelOf(CallerOf(vi, element));
    RTConnection* const conn = HostFor(vi);
    // Both channels are checked before anything is parked, so this return leaves nothing to undo.
    if (!conn || !callerChannel)
        return false;
    // Index 0 goes out when there is no element; wait alone parks nothing.
    int32_t const qIndex = element ? element->index : 0;
    bool const park = wait && element;
    if (park)
        RTParkElement(conn, ds, qIndex);
    MsgInfo msg{};
    InitMsgInfo(vi->GetContext(), &msg, opCode, vi->GetLinkObj(), conn->m_zbCntxPtr, conn);
    msg.params[1] = static_cast<uint32_t>(word);
    msg.params[2] = static_cast<uint32_t>(callerChannel);
    msg.params[3] = static_cast<uint32_t>(qIndex);
    msg.params[4] = static_cast<uint32_t>(wait);
    if (RTSendMsg(conn->m_zbCntxPtr, &msg, conn) == mgNoErr)
        return true;
    // RTNoticeExecPanel puts the element back on the run queue after a false return, so it must
    // not stay parked as well.
    if (park)
        RTUnparkElement(conn, ds, qIndex);
    return false;
}

}  // namespace

MgErr RTNoticeExecPanel(uint32_t opCode, DataSpace* ds, int32_t word, QElement* element, int32_t wait) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return mgArgErr;
    ZBContext* const context = vi->GetContext();
    // The context is validated first because GetRTProtocol is called on it.
    bool const protocol = ZBContextIsValid(context) && IsValidRTProtocol(context->GetRTProtocol());
    if (protocol && Queue(opCode, ds, word, element, wait))
        return mgNoErr;
    // Reached only when nothing was queued. After a successful Queue the element stays parked,
    // since resuming it here would run the VI before the host has answered.
    if (wait && element)
        EnQRunQ(element);
    // An unsent notice still gives 0 when the protocol exists; only a context without one gives
    // 64.
    return protocol ? MgErr{mgNoErr} : kNoProtocolErr;
}

bool RTSynchronize(DataSpace* ds, int32_t qIndex) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    RTConnection* const conn = HostFor(vi);
    if (!conn || !conn->uQSynchronizeList)
        return false;
    // The host's answer is read on this thread, after the entry is listed.
    std::vector<RTSyncEntry>& list = *conn->uQSynchronizeList;
    list.push_back({ds, qIndex});
    MsgInfo msg{};
    InitMsgInfo(vi->GetContext(), &msg, kOpUQSynchronize, vi->GetLinkObj(), conn->m_zbCntxPtr, conn);
    msg.params[1] = static_cast<uint32_t>(qIndex);
    if (RTSendMsg(conn->m_zbCntxPtr, &msg, conn) == mgNoErr)
        return true;
    // Removes the entry pushed above, so that the element the caller now resumes is not also
    // listed as waiting.
    list.pop_back();
    return false;
}
