/*
 * Queues single messages about a VI on its host connection. The public senders choose an opcode,
 * the parameter words and the conditions, and QueueVIMessage applies those conditions and sends. A
 * host that cannot or need not hear the message is no error: the result is then 0, as for a
 * message that was sent.
 */
#include "server/remote/paneldata/RTVISenders.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/dataspace/DataSpace.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "vi/VirtualInstrument.h"

bool RTHostPanelOpen(DataSpace const* ds) {
    return ds && const_cast<DataSpace*>(ds)->Life().hostWindowOpen != 0;
}

namespace {

// What a message needs of the VI's host beyond a serving connection.
struct SendNeeds {
    bool channel = true;         // the VI's link object has a channel
    bool panelOpen = false;      // the host shows the panel
};

// Gives mgArgErr for a null VI, 0 when a condition is not met, and otherwise the result of
// RTSendMsg. The caller's indexes must lie within msg.params.
MgErr QueueVIMessage(VirtualInstrument* vi, uint32_t opCode, RTParamWords params, SendNeeds needs) {
    if (!vi)
        return mgArgErr;
    RTConnection* const conn = RTServingConnection(vi);
    void* const linkObj = vi->GetLinkObj();
    auto const channel = GetRTChannelHooks().ezbChannel;
    // The link object and channel matter only when the message needs a channel; a context notice
    // requires just the serving connection.
    if (!conn || (needs.channel && (!linkObj || !channel || !channel(linkObj))))
        return mgNoErr;
    if (needs.panelOpen && !RTHostPanelOpen(vi->GetDataBlock()))
        return mgNoErr;
    MsgInfo msg{};
    InitMsgInfo(vi->GetContext(), &msg, opCode, needs.channel ? linkObj : nullptr, conn->m_zbCntxPtr, conn);
    for (auto const& [index, value] : params)
        msg.params[index] = value;
    return RTSendMsg(conn->m_zbCntxPtr, &msg, conn);
}

}  // namespace

MgErr RTSendVIMessage(VirtualInstrument* vi, uint32_t opCode, RTParamWords params, bool panelOpenOnly) {
    // The initializer leaves channel at its default of true, so panelOpen is an added condition
    // and not a replacement.
    return QueueVIMessage(vi, opCode, params, {.panelOpen = panelOpenOnly});
}

MgErr RTSendContextNotice(VirtualInstrument* vi, uint32_t opCode, RTParamWords params) {
    return QueueVIMessage(vi, opCode, params, {.channel = false});
}

// Dropped with result 0 while the host does not show the panel.
MgErr RTSendChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart) {
    return RTSendVIMessage(vi, kOpClearChartHistory,
                           {{1, static_cast<uintptr_t>(object)}, {2, static_cast<uintptr_t>(chart)}}, true);
}

namespace {

// The two public display updates differ only in panelOpenOnly: a changed value is sent just to a
// host that shows the panel, a requested one regardless.
MgErr SendDisplayUpdate(VirtualInstrument* vi, int32_t object, bool panelOpenOnly) {
    return RTSendVIMessage(vi, kOpScheduleUpdateDCODisplay, {{1, static_cast<uintptr_t>(object)}}, panelOpenOnly);
}

}  // namespace

MgErr RTSendDisplayUpdate(VirtualInstrument* vi, int32_t object) {
    return SendDisplayUpdate(vi, object, true);
}

MgErr RTSendRequestedDisplayUpdate(VirtualInstrument* vi, int32_t object) {
    return SendDisplayUpdate(vi, object, false);
}
