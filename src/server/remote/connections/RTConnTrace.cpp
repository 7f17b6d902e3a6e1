#include "server/remote/connections/RTConnTrace.h"

#include <algorithm>

#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/packets/HTPTrace.h"

void PrintMessage(int received, RTConnection* conn) {
    if (!conn)
        return;
    HTPTraceMessage message;
    if (received) {
        message.header = conn->receivedHeader;
        int32_t const tail = std::min(conn->ReceivedTailSize(), DSGetHandleSize(conn->receiveBuffer));
        if (tail > 0) {
            message.tail = *conn->receiveBuffer;
            message.tailLength = static_cast<size_t>(tail);
        }
    } else if (conn->outBuffer && conn->outLength >= kHTPHeaderSize) {
        message.header = *conn->outBuffer;
        message.tail = message.header + kHTPHeaderSize;
        message.tailLength = conn->outLength - kHTPHeaderSize;
    }
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    PrintMessage(received, message, [protocol](uint32_t channel) {
        RTChannelHooks const& h = GetRTChannelHooks();
        ChanInfo const* const chan = FindVIChannel(protocol, channel);
        if (!chan || !h.viOfLinkObj)
            return HTPTraceVI{};
        return HTPTraceVI{h.viOfLinkObj(chan->linkObj), h.linkObjName ? h.linkObjName(chan->linkObj) : nullptr};
    });
}
