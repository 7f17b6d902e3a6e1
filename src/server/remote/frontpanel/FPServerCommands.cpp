// The server connection's stand-in dispatch and packet builder: received
// messages are recorded, the window is kept, kFPClientOpen is answered;
// outgoing messages are the header with parameter words P0 .. P6.
#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"
#include "server/remote/frontpanel/FPConnection.h"
#include "server/remote/frontpanel/FPConnectionIO.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";
// The argument words run from kFPWordArg0 up to, but not including, kFPWordTailLength.
constexpr int32_t kArgWords = kFPWordTailLength - kFPWordArg0;

}  // namespace

// Returns 0 for a failed read, before anything is recorded or the activity time moves, and 1 for a
// message that was dispatched.
int32_t FPServerConnection::CommandAction(MgErr err) {
    if (err != mgNoErr)
        return 0;
    lastActivityMs = MilliSecs();
    // The oldest record makes room for the new one, so the list stays within kReceivedKept.
    if (receivedMsgs.size() >= kReceivedKept)
        receivedMsgs.erase(receivedMsgs.begin());
    FPReceivedMsg rec{received, {}};
    // The tail is copied, so the record does not depend on what the body buffer holds later.
    if (uint32_t const n = received.TailLength())
        rec.tail.assign(*body, *body + n);
    receivedMsgs.push_back(std::move(rec));
    uint32_t const seqNo = received.SeqNo();
    switch (received.OpCode()) {
    case kFPClientOpen: {
        FPMsgInfo reply;
        InitMsgInfo(&reply, kFPServerOpenReply, 0, 0);
        // Pairs the reply with the client's open message.
        reply.refSeqNo = seqNo;
        SendPacket(&reply, 0);
        greetingDone = 1;
        admitted = true;
        StartInactivityTimer();
        break;
    }
    case kFPAckWindow:
        // The acknowledged number is stored before writing is allowed again, because BuildPacket
        // measures the window from it.
        lastAckedByPeer = received.RefSeqNo();
        writingAllowed = 1;
        break;
    default:
        break;
    }
    AcknowledgeReceived(seqNo);
    // Queued messages go out last, once the window has reopened and this message has been
    // acknowledged.
    if (received.OpCode() == kFPAckWindow)
        FPPWritePendingMsges(this);
    return 1;
}

// Numbers the message and writes its header to the packet buffer. With last acknowledged number 10
// and window size W, number 10 + W leaves the window open and 11 + W shuts it. The packet that
// shuts it is still built, and suspendedMs is set only on the change from open to shut.
MgErr FPServerConnection::BuildPacket(FPMsgInfo const& msg, uint32_t* length) {
    *length = 0;
    FPOpInfo const* const info = FPOpCodeInfo(msg.opCode);
    if (!info || info->direction == FPDirection::kNone) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "FPServerConnection::BuildPacket: unrecognized op code";
        return mgArgErr;
    }
    // Taken after the op code check, so a rejected message leaves no gap in the numbering.
    uint32_t const seqNo = seqCounter++;
    // Zeroed first, so words not set below, the tail length among them, go out as 0.
    FPPacketHeader header{};
    header.w[kFPWordViRef] = msg.viRefS;
    header.w[kFPWordSeqNo] = seqNo;
    header.w[kFPWordOpCode] = msg.opCode;
    header.w[kFPWordRefSeqNo] = msg.refSeqNo;
    header.w[kFPWordError] = static_cast<uint32_t>(msg.error);
    for (int32_t i = 0; i < kArgWords; ++i)
        header.w[kFPWordArg0 + i] = static_cast<uint32_t>(msg.params[i]);
    std::memcpy(*packet, &header, sizeof header);
    // The window shuts once more than its size went out unacknowledged.
    if (FPSeqAfter(seqNo, lastAckedByPeer + kFPMsgWindowSize) && writingAllowed.exchange(0))
        suspendedMs = MilliSecs();
    *length = kFPPacketHeaderSize;
    return mgNoErr;
}
