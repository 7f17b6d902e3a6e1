// Runs a host-target connection over an arbitrary byte stream through a
// fake socket layer, with the least establish and command actions: keep the
// greeting, answer it, then acknowledge every message. Input: a mode byte
// (bit 1: reads complete later through their callbacks, bit 2: so do
// writes, bit 3: writes fail), then the stream the host sends. Once the
// stream ends the connection is gone; what a big-endian host was sent is the
// greeting's answer and whole packets back to back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "RTFuzzSocket.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPGreeting.h"

namespace {

using namespace rtfuzz;

int32_t Establish(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    RTProtocolPart* const part = FindProtocolPart(conn->m_zbCntxPtr);
    std::memcpy(part->greeting, conn->receivedHeader, kHTPGreetingSize);
    conn->swap = HTPSwapFlagFromGreeting(conn->receivedHeader) ? 1 : 0;
    part->closeError = mgNoErr;
    part->state = kRTProtoEstablished;
    conn->greetingDone = 1;
    SendHail(conn->m_zbCntxPtr, 0, 0);
    return 1;
}

// Acknowledges every message with the op-code it names in its first
// parameter word (kept within the target's range).
int32_t Command(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    ReceivedAck(conn);
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    MsgInfo msg;
    uint32_t const op = 1101 + conn->HeaderWord(kHTPParams) % 120;
    InitMsgInfo(nullptr, &msg, op, nullptr, protocol, conn);
    msg.ansSeqNo = conn->HeaderWord(kHTPSeq);
    RTSendMsg(protocol, &msg, conn);
    return 1;
}

bool Start() {
    if (!StartRemoteFuzzing(0x10000))
        return false;
    GetRTActionHooks().establishAction = Establish;
    GetRTActionHooks().commandAction = Command;
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size == 0 || size > 0x20000)
        return 0;
    FakeSocket socket;
    socket.Feed(data, size);
    gSocket = &socket;
    RTProtocol* const protocol = NewFakeHostProtocol();
    StartHeaderRead(protocol);
    Run(protocol);
    Check(protocol->GetConnection() == nullptr);
    bool const swapped = size > 1 + kHTPGreetingSize && HTPSwapFlagFromGreeting(data + 1);
    if (!swapped && socket.out.size() >= kHTPGreetingSize)
        ForEachSentPacket(socket.out, [](uint8_t const*) {});
    delete protocol;
    gSocket = nullptr;
    return 0;
}
