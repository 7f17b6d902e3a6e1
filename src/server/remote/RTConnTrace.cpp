#include "server/remote/RTConnTrace.h"

#include <algorithm>

#include "server/remote/HTPTrace.h"
#include "server/remote/RTConnection.h"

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
    // The VIs of channels come with the link objects' hooks.
    PrintMessage(received, message, [](uint32_t) { return HTPTraceVI{}; });
}
