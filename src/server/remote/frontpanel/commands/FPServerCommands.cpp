// The server connection's dispatch of received messages: admission, the
// controller gate, the handlers and the receive window.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "manager/time/TimeManager.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/debug/FPDebugRequests.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/commands/FPCallAnswers.h"
#include "server/remote/frontpanel/commands/FPDownloadAck.h"
#include "server/remote/frontpanel/commands/FPPanelRequests.h"
#include "server/remote/frontpanel/control/FPControl.h"
#include "server/remote/frontpanel/panelops/FPPDialogAnswers.h"
#include "server/remote/frontpanel/commands/FPServerHandlers.h"
#include "server/remote/frontpanel/virequest/FPVIUpload.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "server/remote/commands/RTCommandHooks.h"

namespace {

// The Pascal string at the start of a tail (the client's name of an open,
// the VI name of a request), cut to the tail.
std::string OpenClientName(std::span<uint8_t const> tail) {
    if (tail.empty())
        return {};
    size_t const n = std::min<size_t>(tail[0], tail.size() - 1);
    return std::string(reinterpret_cast<char const*>(tail.data() + 1), n);
}

}  // namespace

void FPServerConnection::KeepReceived(FPPacketHeader const& header, std::span<uint8_t const> tail) {
    receivedMsgs.push_back(FPReceivedMsg{header, std::vector<uint8_t>(tail.begin(), tail.end())});
    m_receivedTailBytes += tail.size();
    while (receivedMsgs.size() > 1 &&
           (receivedMsgs.size() > kReceivedKept || m_receivedTailBytes > kReceivedTailBytesKept)) {
        m_receivedTailBytes -= receivedMsgs.front().tail.size();
        receivedMsgs.pop_front();
    }
}

int32_t FPServerConnection::PerformReceived(MgErr err) {
    if (err != mgNoErr)
        return 0;
    uint32_t const arrived = MilliSecs();
    KeepReceived(received, ReceivedTail());
    uint32_t const seqNo = received.SeqNo();
    uint32_t const op = received.OpCode();
    // Until the open is admitted only the open, the close and the window
    // are performed; the rest is dropped but counts for the window. Nothing
    // of a client not admitted keeps its connection from its close time.
    if (admitted)
        lastActivityMs = arrived;
    if (!admitted && op != kFPClientOpen && op != kFPClientClose && op != kFPAckWindow) {
        AcknowledgeReceived(seqNo);
        return 1;
    }
    // Control messages count only from the client that controls the VI.
    if (!FPPControllerAllows(this, op, received.w[kFPWordViRef])) {
        AcknowledgeReceived(seqNo);
        return 1;
    }
    // The debugging requests are a debugging client's only.
    if (remoteDebug && FPPDebugRequest(this, received, *body, static_cast<uint32_t>(GetAttrVectorSizeLength()))) {
        AcknowledgeReceived(seqNo);
        return 1;
    }
    if (FPPPanelRequest(this, received)) {
        AcknowledgeReceived(seqNo);
        return 1;
    }
    switch (op) {
    case kFPClientClose:
        Close(mgArgErr);
        return 0;
    case kFPClientDownloadVIAck:
    case kFPClientSubVIDownloadAck:
    case kFPClientSubPanelDownloadAck:
    case kFPClientDbgDownloadVIAck:
        FPPDownloadAck(this, received);
        break;
    case kFPClientCloseVI:
        FPPClientClosePanel(this, received.w[kFPWordViRef]);
        break;
    case kFPClientDDOPropOrMethCallDone:
        FPPFinishPropOrMethCall(this, received);
        break;
    case kFPClientCloseSubVIAck:
        if (received.Arg(0) != 0)
            FPPFinishAsyncRef(this, received.Arg(0));
        break;
    case kFPClientDialogDone:
        FPPFinishAsyncRef(this, received.Arg(0));
        break;
    case kFPNodeFlagAck:
    case kFPClientAck96:
    case kFPClientAck97:
    case kFPClientAck102:
    case kFPClientAck111:
        // The client failed: the connection goes without a close message.
        if (received.Error() != 0) {
            Close(received.Error());
            return 0;
        }
        break;
    case kFPClientOpen: {
        clientName = OpenClientName(ReceivedTail());
        std::string reason;
        MgErr const refusal = remoteDebug ? RDAdmitDebugClient(this, received, &reason)
                                          : FPPAdmitPanelClient(ipAddr, received, &reason);
        FPMsgInfo reply;
        InitMsgInfo(&reply, kFPServerOpenReply, 0, 0);
        reply.refSeqNo = seqNo;
        reply.error = refusal;
        SendPacket(&reply, 0);
        greetingDone = 1;
        admitted = refusal == mgNoErr;
        if (admitted)
            lastActivityMs = arrived;
        FPPLogAccess(this, nullptr, admitted ? kFPLogConnAllowed : kFPLogConnDenied, refusal, nullptr);
        // A refused client stays until it closes or its close time passes.
        StartInactivityTimer();
        break;
    }
    case kFPDownloadVI:
    case kFPDownloadProbeVI:
        FPPReceiveVIUpload(this, received, ReceivedTail());
        break;
    case kFPClientRequestDbgVIs:
        if (remoteDebug)
            FPPReceiveDbgVIsRequest(this, seqNo);
        break;
    case kFPClientVIRequest: {
        std::string const text = OpenClientName(ReceivedTail());
        unsigned char name[256] = {static_cast<unsigned char>(text.size())};
        std::memcpy(name + 1, text.data(), text.size());
        ServerProcessClientVIRequest(this, name, received.w[kFPWordViRef], seqNo);
        break;
    }
    case kFPClientRequestControl:
        SrvrFPClientRequestControllerPriv(this, GivenVI(received.w[kFPWordViRef]));
        break;
    case kFPClientAcceptControl:
        FPPClientAcceptControl(this, GivenVI(received.w[kFPWordViRef]), received.w[kFPWordViRef]);
        break;
    case kFPClientGiveupControl:
        FPPClientGiveupControl(this, GivenVI(received.w[kFPWordViRef]));
        break;
    case kFPClientVIStateRequest:
        FPPFinishAsyncRef(this, received.Arg(0));
        if (GivenVI(received.w[kFPWordViRef]))
            FPPSendVIState(this, received.w[kFPWordViRef]);
        break;
    case kFPClientOneButtonAlertAck:
        FPPFinishDialog(this, received.Arg(0), 1);
        break;
    case kFPClientTwoButtonAlertAck:
        FPPFinishDialog(this, received.Arg(0), received.Arg(1) != 0);
        break;
    case kFPClientMsg61: {
        // The request's tail into the reply's parameters; a tail that holds
        // none is answered for a zero record.
        FPMsgInfo reply;
        InitMsgInfo(&reply, kFPServerMsg62, 0, 0);
        if (auto const read = GetRTCommandHooks().readRemoteTagRecord) {
            std::span<uint8_t const> const tail = ReceivedTail();
            read(tail.data(), static_cast<int32_t>(tail.size()), reply.params);
        }
        SendPacket(&reply, 0);
        break;
    }
    case kFPAckWindow:
        lastAckedByPeer = received.RefSeqNo();
        windowShut.End();
        writingAllowed = 1;
        break;
    default:
        break;
    }
    AcknowledgeReceived(seqNo);
    if (op == kFPAckWindow)
        FPPWritePendingMsges(this);
    return 1;
}
