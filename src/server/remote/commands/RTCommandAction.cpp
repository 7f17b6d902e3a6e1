#include "server/remote/commands/RTCommandAction.h"

#include "context/execbehavior/RTProtocol.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandTable.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnTrace.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTHostAuth.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPPacket.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolezb";
constexpr char kTag[] = "RTEmbConnection::CommandAction: ";

// gInCommandAction for the length of one dispatch, whichever way it ends.
class InCommandAction {
public:
    InCommandAction() { gInCommandAction = 1; }
    ~InCommandAction() { gInCommandAction = 0; }
    InCommandAction(InCommandAction const&) = delete;
    InCommandAction& operator=(InCommandAction const&) = delete;
};

// The channel of the message, its link object while that is still a live
// downloadable one (a dead one is forgotten), and a VI link object's VI.
void FindChannelObjects(RTCommandArgs* args) {
    uint32_t const channelID = args->ChannelID();
    args->channel = channelID ? FindChannel(args->protocol, channelID) : nullptr;
    if (!args->channel || !args->channel->linkObj)
        return;
    RTChannelHooks const& h = GetRTChannelHooks();
    void* const link = args->channel->linkObj;
    if (!h.isValidLinkObj || !h.isValidLinkObj(link)) {
        args->channel->linkObj = nullptr;
        return;
    }
    args->linkObj = link;
    if (!h.isVILinkObj || !h.isVILinkObj(link))
        return;
    args->vi = static_cast<VILinkObj*>(static_cast<LinkObj*>(link))->GetVI();
    args->ds = args->vi ? args->vi->GetDataBlock() : nullptr;
}

void CheckSequence(RTConnection* conn, RTCommandArgs const& args) {
    uint32_t const seq = args.Seq();
    if (conn->lastReceivedSeqNo != 0 && conn->lastReceivedSeqNo >= seq)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << kTag << "message received out of sequence (opCode = " << static_cast<int32_t>(args.OpCode()) << ")";
    conn->lastReceivedSeqNo = seq;
}

// A privileged request before the password: its acknowledgement carries
// 1032, one without an acknowledgement gets nothing.
void RefuseRequest(RTCommandArgs const& args) {
    int32_t const op = static_cast<int32_t>(args.OpCode());
    DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
        << kTag << "opCode " << op << " refused, the host has not confirmed the target password";
    if (args.replyOpCode)
        RTAckRequest(args, args.linkObj, args.HostChannel(), kRTForbiddenErr);
}

}  // namespace

uint32_t RTCommandArgs::Word(size_t offset) const {
    return static_cast<uint32_t>(GetALong(header + offset));
}

uint16_t RTCommandArgs::Half(size_t offset) const {
    return static_cast<uint16_t>(GetAWord(header + offset));
}

uint8_t RTCommandArgs::Byte(size_t offset) const {
    return header[offset];
}

uint32_t RTCommandArgs::Seq() const {
    return Word(kHTPSeq);
}

uint32_t RTCommandArgs::OpCode() const {
    return Word(kHTPOpCode);
}

uint32_t RTCommandArgs::HostChannel() const {
    return Word(kHTPHostChannelID);
}

uint32_t RTCommandArgs::ChannelID() const {
    return Word(kHTPChannelID);
}

void RTAckRequest(RTCommandArgs const& args, void* linkObj, uint32_t hostChannel, MgErr error, uint32_t result) {
    PostAckToHost(args.protocol, linkObj, hostChannel, args.replyOpCode, error, args.Seq(), result);
}

int32_t RTEmbCommandAction(RTEmbConnection* conn, MgErr err) {
    InCommandAction const inAction;
    if (err)
        return 0;
    RTNoteProtocolActivity();
    RTCommandArgs args;
    args.protocol = conn->m_zbCntxPtr;
    if (!IsValidRTProtocol(args.protocol))
        return 0;
    args.header = conn->receivedHeader;
    args.tailSize = conn->ReceivedTailSize();
    if (args.tailSize > 0 && conn->receiveBuffer && DSGetHandleSize(conn->receiveBuffer) >= args.tailSize)
        args.tail = *conn->receiveBuffer;
    else
        args.tailSize = 0;
    FindChannelObjects(&args);
    PrintMessage(1, conn);
    CheckSequence(conn, args);
    int32_t const op = static_cast<int32_t>(args.OpCode());
    RTCommandEntry const* const entry = FindRTCommand(op);
    if (!entry) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << kTag << "unknown opCode " << op;
        return 1;
    }
    args.replyOpCode = entry->replyOpCode;
    if (!RTHostMayRun(conn, op)) {
        RefuseRequest(args);
        return 1;
    }
    return entry->handler(conn, args);
}
