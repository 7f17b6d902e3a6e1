#include "server/remote/connections/RTConnectionIO.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "context/app/ContextDeploymentRecord.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/execbehavior/RTProtocol.h"
#include "data/flatten/FlattenVersion.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/WindowManager.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTCloseSteps.h"
#include "server/remote/connections/RTConnTrace.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTRemoteVIEvent.h"
#include "server/remote/connections/RTSingleStep.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPEndianize.h"
#include "server/remote/packets/HTPGreeting.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

int32_t gNCShMemQuiting = 0;

namespace {

constexpr char kSource[] = "server/rtprotocolcomm";
constexpr int32_t kWaitSliceMs = 10;

int32_t CfgLongOr(char const* key, int32_t fallback) {
    int32_t value = 0;
    if (CfgGetDefault(kCfgLong, CfgKey(key).text, &value) != mgNoErr || value < 0)
        return fallback;
    return value;
}

void Report(_DebugOutputLevel level, char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, level) << text;
}

int32_t PostedClose(intptr_t protocol, intptr_t conn, intptr_t, intptr_t) {
    auto* const p = reinterpret_cast<RTProtocol*>(protocol);
    if (RTLiveConnection(p) == reinterpret_cast<RTConnection*>(conn))
        RTCloseConnection(p);
    return 0;
}

// Refuses the connection's further messages and closes it from the event
// loop: whoever sent the message may still hold the connection and its
// channels. Answers err.
MgErr CloseLater(RTProtocol* protocol, RTConnection* conn, MgErr err) {
    if (conn->closePosted.exchange(true))
        return err;
    if (WPostUserProc(PostedClose, 1, 0, reinterpret_cast<intptr_t>(protocol), reinterpret_cast<intptr_t>(conn), 0, 0,
                      0, nullptr) != mgNoErr)
        Report(kDWarnInternal, "RTSendMsg: can't post the close, the connection only stops sending");
    return err;
}


// The read completion: the state step, then the read completion procedure.
int32_t ReadComplete(RTConnection* conn, MgErr err) {
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    int32_t const state = conn->state;
    if (state != kConnClosing && state != kConnReading && state != kConnReadWrite) {
        Report(kDWarn, "ReadComplete: bad state");
        if (!err)
            err = mgArgErr;
    } else if (state != kConnClosing) {
        conn->Connection::ReadComplete();
    }
    auto const proc = conn->readProc;
    conn->readProc = nullptr;
    int32_t const answer = proc ? proc(conn, err) : 0;
    if (err) {
        RTCloseConnection(protocol);
        return 0;
    }
    return answer;
}

int32_t EstablishActionCover(RTConnection* conn, MgErr err) {
    if (!IsValidRTConnection(conn)) {
        Report(kDPrintf, "EstablishActionCover: RTConnection Object already destroyed !!");
        return 0;
    }
    ZBContext* const context = conn->context;
    int32_t const answer = conn->EstablishAction(err);
    if (answer && ZBContextIsValid(context))
        if (ZBContextBinding* const binding = context->GetBinding())
            binding->SetZBContextOnLineState(kZBContextOnLine);
    return answer;
}

int32_t CommandActionCover2(RTConnection* conn, MgErr err) {
    return conn->CommandAction(err);
}

int32_t ReadCallBack(NCEvt* evt, MagicCookie_t socket) {
    auto* const protocol = reinterpret_cast<RTProtocol*>(evt->arg);
    RTConnection* const conn = RTLiveConnection(protocol, socket);
    if (!conn) {
        Report(kDWarnInternal, "Lost RTConnection!!");
        return 0;
    }
    if (ReadComplete(conn, evt->result))
        RTPostNextRead(protocol);
    return 0;
}

int32_t CommandActionCover(RTConnection* conn, MgErr err) {
    int32_t const tail = conn->ReceivedTailSize();
    if (err || tail <= 0)
        return conn->CommandAction(err);
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    if (tail > CfgLongOr("RTTarget.MaxTailBytes", kRTDefaultMaxTailBytes)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "CommandActionCover: tail of " << tail << " bytes is above \"RTTarget.MaxTailBytes\", closing";
        RTCloseConnection(protocol);
        return 0;
    }
    if (!conn->StartRead()) {
        Report(kDWarnInternal, "CommandActionCover: conn already reading?");
        RTCloseConnection(protocol);
        return 0;
    }
    conn->readProc = CommandActionCover2;
    MgErr readErr = mgNoErr;
    if (DSGetHandleSize(conn->receiveBuffer) < tail)
        readErr = DSSetHandleSize(conn->receiveBuffer, static_cast<uint32_t>(tail));
    int32_t count = tail;
    if (!readErr)
        readErr = GetRTSocketCalls().read(conn->nc, *conn->receiveBuffer, &count, -1, ReadCallBack,
                                          reinterpret_cast<uintptr_t>(protocol), kNCReadStandard);
    if (readErr == mgNoErr)
        return ReadComplete(conn, mgNoErr);
    if (readErr != ncInProgress)
        ReadComplete(conn, readErr);
    return 0;
}

int32_t RZBReadPendingMsgesCallBack(NCEvt* evt, MagicCookie_t socket) {
    auto* const protocol = reinterpret_cast<RTProtocol*>(evt->arg);
    if (!IsValidRTProtocol(protocol)) {
        Report(kDPrintf, "RZBReadPendingMsgesCallBack: RTProtocol object is already destroyed");
        return 0;
    }
    if (evt->what != kNCEvtRead) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "RZBReadPendingMsgesCallBack: unexpected event " << evt->what;
        return 0;
    }
    RTConnection* const conn = RTLiveConnection(protocol, socket);
    if (evt->result) {
        if (gNCShMemQuiting)
            return 0;
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "RZBReadPendingMsgesCallBack Fails err = " << evt->result;
        if (conn)
            ReadComplete(conn, evt->result);
        return 0;
    }
    if (!conn) {
        Report(kDWarn, "RZBReadPendingMsgesCallback: No Reference to the connection");
        return 0;
    }
    if (ReadComplete(conn, mgNoErr))
        RTPostNextRead(protocol);
    return 0;
}

// Whether the connection may write now; *err set for a broken packet state.
bool CanWriteNow(RTConnection* conn, MgErr* err) {
    *err = mgNoErr;
    if (conn->hold & 1)
        return false;
    int32_t const state = conn->state;
    if (state == kConnWriting || state == kConnReadWrite) {
        if (conn->outLength == 0) {
            Report(kDWarn, "Trying write with empty msg packet");
            *err = mgArgErr;
        }
        return false;
    }
    if (conn->outLength != 0) {
        Report(kDWarn, "A non-empty msg packet was not sent");
        *err = mgArgErr;
        return false;
    }
    return true;
}

bool ClosesAfterWrite(int32_t opCode) {
    return opCode == kOpDisconnect || opCode == kOpDisconnectAck || opCode == kOpQuit;
}

void WriteComplete(RTConnection* conn, MgErr err) {
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    if (!err) {
        if (conn->Connection::WriteComplete())
            conn->outLength = 0;
        else {
            Report(kDWarn, "WriteComplete: Bad State");
            err = mgArgErr;
        }
    }
    ConnWriteQueElm* const elm = conn->currentWriteElm;
    int32_t const opCode = elm ? elm->CurrentOpCode() : 0;
    if (!err && elm && !ClosesAfterWrite(opCode)) {
        conn->currentWriteElm = nullptr;
        elm->DeleteSelf();
        return;
    }
    WSleep(kRTCloseDelayMs);
    RTCloseConnection(protocol);
}

int32_t WriteCallBack(NCEvt* evt, MagicCookie_t socket) {
    auto* const protocol = reinterpret_cast<RTProtocol*>(evt->arg);
    RTConnection* const conn = RTLiveConnection(protocol, socket);
    if (!conn) {
        if (evt->result == mgNoErr)
            evt->result = ncConnClosedErr;
        return 0;
    }
    if (evt->result == mgNoErr)
        WriteComplete(conn, mgNoErr);
    // After the state change, so that a sender that saw the write in
    // progress has marked it by now; the completion may have closed conn.
    RTConnection* const still = RTLiveConnection(protocol, socket);
    if (still && still->writeBusy.exchange(0)) {
        Report(kDPrintf, "Now trigger skipped BG AppTasks");
        WTriggerBGAppTasks();
    }
    return 0;
}

// Whether a write is held back or in progress; safe on any thread.
bool WriteHeldOrBusy(RTConnection const* conn) {
    int32_t const state = conn->state;
    return (conn->hold & 1) || state == kConnWriting || state == kConnReadWrite;
}

// The message being written is given up, so that the next one can go.
void DropCurrentPacket(RTConnection* conn) {
    conn->outLength = 0;
    if (ConnWriteQueElm* const elm = conn->currentWriteElm) {
        conn->currentWriteElm = nullptr;
        elm->DeleteSelf();
    }
}

// Writes the packet in the outgoing buffer: 0 when written at once, 55
// while pending, else the error (the message dropped when it could not
// start).
MgErr SendPacket(RTConnection* conn) {
    PrintMessage(0, conn);
    if (conn->outLength < 1)
        return mgArgErr;
    int32_t const state = conn->state;
    if ((state != kConnIdle && state != kConnReading) || !conn->StartWrite()) {
        Report(kDWarn, "SendMessageString: bad state");
        DropCurrentPacket(conn);
        return mgArgErr;
    }
    if (conn->swap)
        EndianizePacket(*conn->outBuffer, conn->outLength);
    int32_t count = static_cast<int32_t>(conn->outLength);
    MgErr const err = GetRTSocketCalls().write(conn->nc, *conn->outBuffer, &count, -1, WriteCallBack,
                                               reinterpret_cast<uintptr_t>(conn->m_zbCntxPtr));
    if (err != ncInProgress)
        WriteComplete(conn, err);
    return err;
}

struct HailBlock {
    unsigned char bytes[kHTPGreetingSize];
    RTProtocol* protocol;
    MagicCookie_t socket;
    bool closeAfter;
};

// Closes the connection the answer went to (and only that one) when the
// write failed or the host was refused.
int32_t HailCallBack(NCEvt* evt, MagicCookie_t) {
    auto* const block = reinterpret_cast<HailBlock*>(evt->arg);
    RTProtocol* const protocol = block->protocol;
    MagicCookie_t const socket = block->socket;
    bool const closeAfter = block->closeAfter;
    delete block;
    if ((evt->result != mgNoErr || closeAfter) && RTLiveConnection(protocol, socket))
        RTCloseConnection(protocol);
    return 0;
}

MgErr ClosedCondition(void* param, int32_t* done) {
    return IsConnectionClosed(static_cast<RTProtocol*>(param), done);
}

}  // namespace

RTConnection* RTLiveConnection(RTProtocol* protocol, MagicCookie_t socket) {
    if (!IsValidRTProtocol(protocol))
        return nullptr;
    RTConnection* const conn = protocol->GetConnection();
    if (!IsValidRTConnection(conn) || (socket && conn->nc != socket))
        return nullptr;
    return conn;
}

RTConnection* RTServingConnection(ZBContext* context) {
    RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
    return IsValidRTProtocol(protocol) && protocol->RTProtoServer() ? RTLiveConnection(protocol) : nullptr;
}

RTConnection* RTServingConnection(VirtualInstrument const* vi) {
    return vi ? RTServingConnection(vi->GetContext()) : nullptr;
}

void RTPostNextRead(RTProtocol* protocol) {
    if (WPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgRTRead, reinterpret_cast<intptr_t>(protocol), 0, 0, 0, 0,
                       0, 0, -1) != mgNoErr)
        Report(kDWarnInternal, "RZBReadPendingMsges: can't post the next read, the read loop stops");
}

RTSocketCalls& GetRTSocketCalls() {
    static RTSocketCalls calls;
    return calls;
}

MgErr RTCloseSocket(RTConnection* conn) {
    MagicCookie_t const socket = conn->nc;
    conn->nc = 0;
    return socket ? GetRTSocketCalls().close(socket) : mgNoErr;
}

void InitMsgInfo(ZBContext* context, MsgInfo* msg, uint32_t opCode, void* linkObj, RTProtocol* protocol,
                 RTConnection* conn) {
    if (!protocol && context)
        protocol = context->GetRTProtocol();
    if (!protocol)
        return;
    if (!conn)
        conn = protocol->GetConnection();
    std::memset(msg, 0, sizeof *msg);
    msg->context = context;
    msg->marker = 1;
    if (IsValidRTConnection(conn)) {
        std::lock_guard<std::mutex> const hold(conn->seqNoLock);
        msg->seqNo = conn->nextSeqNo++;
    }
    msg->opCode = opCode;
    msg->linkObj = linkObj;
    RTChannelHooks const& h = GetRTChannelHooks();
    if (linkObj && h.ezbChannel) {
        msg->channelID = h.ezbChannel(linkObj);
        if (ChanInfo const* const chan = FindChannel(protocol, msg->channelID))
            msg->hostChannelID = chan->remoteChannelID;
    }
    msg->timeStamp = MilliSecs();
}

void MsgInfoSetTail(MsgInfo* msg, DSHandle tail, uint32_t flags) {
    msg->tailData = tail;
    msg->tailFlags = flags;
}

MgErr MsgInfoFreeTail(MsgInfo* msg) {
    MgErr err = mgNoErr;
    if ((msg->tailFlags & 1) && msg->tailData)
        err = DSDisposeHandle(msg->tailData);
    msg->tailData = nullptr;
    msg->tailFlags = 0;
    return err;
}

MgErr RTSendMsg(RTProtocol* protocol, MsgInfo* msg, RTConnection* conn) {
    if (RTProtocolState(protocol) <= kRTProtoAccepted)
        return mgNoErr;
    if (!conn)
        conn = protocol->GetConnection();
    if (!IsValidRTConnection(conn))
        return mgNoErr;
    int32_t const op = static_cast<int32_t>(msg->opCode);
    if (op == kOpCloseInstrument || op == kOpInstrumentClosed || op == kOpCloseZBLib || op == kOpZBLibClosed)
        conn->writeQueue.RemoveForChannel(static_cast<int32_t>(msg->channelID));
    if (conn->closePosted)
        return ncConnClosedErr;
    ConnWriteQueElm* const elm = conn->AllocNewQueElement(msg);
    if (!elm)
        return CloseLater(protocol, conn, mFullErr);
    ConnOffer const offer = conn->writeQueue.EnqueueBelow(
        elm, CfgLongOr("RTTarget.MaxQueuedMessages", kRTDefaultMaxQueuedMessages), op == kOpScheduleUpdateDCODisplay);
    if (offer == ConnOffer::kFull) {
        Report(kDWarn, "RTSendMsg: more messages queued than \"RTTarget.MaxQueuedMessages\", closing");
        return CloseLater(protocol, conn, ncConnClosedErr);
    }
    if (offer != ConnOffer::kQueued)
        return mgNoErr;
    // Marked first: either the write's completion sees the mark, or this
    // sender sees the write done and takes the mark back itself.
    conn->writeBusy.store(1);
    if (WriteHeldOrBusy(conn)) {
        Report(kDPrintf, "Skipping to Trigger BGAppTasks Due to Busy Write");
        return mgNoErr;
    }
    if (conn->writeBusy.exchange(0))
        WTriggerBGAppTasks();
    return mgNoErr;
}

void RTWritePending(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    RTConnection* conn = RTLiveConnection(protocol);
    if (!part || !conn)
        return;
    MgErr last = mgNoErr;
    while (last == mgNoErr && part->state > kRTProtoAccepted && !(conn->hold & 1)) {
        MgErr err = mgNoErr;
        if (!CanWriteNow(conn, &err) || conn->currentWriteElm)
            return;
        ConnWriteQueElm* const elm = conn->writeQueue.Dequeue();
        if (!elm)
            return;
        conn->currentWriteElm = elm;
        uint32_t length = 0;
        conn->GetCurrentPacketPtr(&length);
        if (length == 0) {
            Report(kDWarn, "RTWritePending: the packet could not be built, the message is dropped");
            DropCurrentPacket(conn);
            return;
        }
        last = SendPacket(conn);
        conn = RTLiveConnection(protocol);
        if (!conn)
            return;
    }
}

void RTProcessPendingWrites() {
    ForEachRTProtocol(RTWritePending);
}

bool RTAnyPendingWrite() {
    for (RTConnection* conn : RTConnectionList()) {
        MgErr err = mgNoErr;
        if (conn->writeQueue.Count() > 0 && !conn->currentWriteElm && CanWriteNow(conn, &err))
            return true;
    }
    return false;
}

MgErr StartHeaderRead(RTProtocol* protocol) {
    RTConnection* const conn = RTLiveConnection(protocol);
    if (!conn)
        return ncNotConnectedErr;
    if (RTProtocolState(protocol) < kRTProtoAccepted) {
        RTCloseConnection(protocol);
        return ncNotConnectedErr;
    }
    if (!conn->StartRead()) {
        Report(kDWarn, "StartHeaderRead: bad state");
        return 42;
    }
    bool const greeted = conn->greetingDone != 0;
    conn->readProc = greeted ? CommandActionCover : EstablishActionCover;
    int32_t count = static_cast<int32_t>(greeted ? kHTPHeaderSize : kHTPGreetingSize);
    // A 0 setting would fail the read at once: it waits 1 ms.
    int32_t const timeout =
        greeted ? -1 : std::max(1, CfgLongOr("RT_FPProtocol.GreetingTimeoutMs", kRTDefaultGreetingTimeoutMs));
    MgErr const err = GetRTSocketCalls().read(conn->nc, conn->receivedHeader, &count, timeout,
                                              RZBReadPendingMsgesCallBack, reinterpret_cast<uintptr_t>(protocol),
                                              kNCReadStandard);
    if (err == ncInProgress)
        return err;
    if (err) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "RZBReadPendingMsges Fails err = " << err;
        ReadComplete(conn, err);
        return err;
    }
    if (ReadComplete(conn, mgNoErr))
        RTPostNextRead(protocol);
    return mgNoErr;
}

void RTReadDone(RTProtocol* protocol, MgErr err) {
    RTConnection* const conn = RTLiveConnection(protocol);
    if (!conn) {
        Report(kDWarnInternal, "Lost RTConnection!!");
        return;
    }
    if (ReadComplete(conn, err))
        RTPostNextRead(protocol);
}

MgErr RTCloseConnection(RTProtocol* protocol, int32_t, int32_t) {
    RTProtocolPart* const part = ProtocolPart(protocol);
    if (!part)
        return mgArgErr;
    if (part->closing) {
        MgErr expected = mgNoErr;
        part->closeError.compare_exchange_strong(expected, ncConnClosedErr);
        return mgNoErr;
    }
    if (ContextDeploymentRecord* const record = protocol->DeploymentRecord())
        record->Finish(1);
    part->closing = 1;
    RTConnection* const conn = RTLiveConnection(protocol);
    if (conn) {
        part->state = kRTProtoClosed;
        MgErr expected = mgNoErr;
        part->closeError.compare_exchange_strong(expected, ncConnClosedErr);
        protocol->SetZBRTHostIP(0);
    }
    WSleep(1);
    ZBContext* const context = protocol->GetZBContext();
    bool const server = protocol->RTProtoServer() != 0;
    MgErr err = mgNoErr;
    if (conn) {
        RTTellTagListenersDisconnected(context);
        if (gNCShMemQuiting && server)
            RTCloseListener(protocol);
        err = RTCloseSocket(conn);
        if (err)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Error " << err << " closing the connection";
        CloseAllConnChannels(conn);
    }
    RTRenewChannelJar(protocol);
    if (conn && server)
        RTEndRemoteReferencesAndProfiling(context);
    RTReleaseContextVIs(context);
    if (conn && server)
        ResumeSyncList(conn);
    part->flagWords[0] = 1;
    part->closing = 0;
    if (conn) {
        conn->state = kConnClosing;
        conn->DeleteSelf();
        protocol->SetConnection(nullptr);
    }
    if (MgErr const reverted = RTRevertHostPanels(context))
        return reverted;
    return err;
}

MgErr IsConnectionClosed(RTProtocol* protocol, int32_t* closed) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part)
        return mgArgErr;
    *closed = !(part->state > kRTProtoAccepted && part->closeError == mgNoErr);
    return mgNoErr;
}

MgErr RTProtocolDisconnect(RTProtocol* protocol, int32_t, int32_t) {
    Report(kDPrintf, "Disconnecting..");
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part)
        return mgArgErr;
    RTConnection* const conn = RTLiveConnection(protocol);
    if (gNCShMemQuiting || !conn || part->state <= kRTProtoAccepted || part->closeError != mgNoErr)
        return RTCloseConnection(protocol);
    MsgInfo msg;
    InitMsgInfo(protocol->GetZBContext(), &msg, uint32_t{kOpDisconnect}, nullptr, protocol, conn);
    MgErr err = RTSendMsg(protocol, &msg, conn);
    // A host that stops reading never lets the message out: the wait ends
    // at the sync-call time-out (its default when that is off) and closes.
    int32_t const deadline = RTSyncCallTimeoutMs();
    if (!err)
        err = RTProtocolWait(protocol, ClosedCondition, protocol,
                             deadline > 0 ? deadline : kRTDefaultSyncCallTimeoutSecs * 1000);
    if (err)
        RTCloseConnection(protocol);
    return err;
}

MgErr RTDisconnectContext(ZBContext* context) {
    RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
    if (IsValidRTProtocol(protocol) && FindProtocolPart(protocol))
        RTProtocolDisconnect(protocol, 1, 0);
    return mgArgErr;
}

MgErr RTProtocolShutdown(ZBContext* context) {
    gNCShMemQuiting = 1;
    RTProtocol* const protocol = context ? context->GetRTProtocol() : nullptr;
    MgErr err = mgNoErr;
    if (RTConnection* const conn = RTLiveConnection(protocol))
        err = RTCloseSocket(conn);
    if (IsValidRTProtocol(protocol)) {
        RTCloseConnection(protocol);
        if (protocol->RTProtoServer()) {
            std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
            delete gEZBObjRefMapping;
            gEZBObjRefMapping = nullptr;
        }
    }
    return err;
}

MgErr SendHail(RTProtocol* protocol, uint32_t viCount, uint32_t establishStatus, bool closeAfter) {
    RTConnection* const conn = RTLiveConnection(protocol);
    if (!conn)
        return ncNotConnectedErr;
    auto* const block = new (std::nothrow) HailBlock();
    if (!block) {
        RTCloseConnection(protocol);
        return mFullErr;
    }
    block->protocol = protocol;
    block->socket = conn->nc;
    block->closeAfter = closeAfter;
    BuildHTPGreetingAnswer(block->bytes, gZBVersion, viCount, protocol->RTProtoServer() ? establishStatus : 0);
    int32_t count = static_cast<int32_t>(kHTPGreetingSize);
    MgErr const err = GetRTSocketCalls().write(conn->nc, block->bytes, &count, -1, HailCallBack,
                                               reinterpret_cast<uintptr_t>(block));
    if (err == ncInProgress)
        return mgNoErr;
    delete block;
    if (err || closeAfter)
        RTCloseConnection(protocol);
    return err;
}

MgErr PostAckToHost(RTProtocol* protocol, void* linkObj, uint32_t hostChannel, uint32_t replyOpCode, MgErr error,
                    uint32_t answeredSeq, uint32_t result) {
    if (RTProtocolState(protocol) <= kRTProtoAccepted)
        return mgNoErr;
    intptr_t const words[] = {kMsgSendToHost,
                              kOpAckOpCode,
                              reinterpret_cast<intptr_t>(linkObj),
                              static_cast<intptr_t>(hostChannel),
                              static_cast<intptr_t>(replyOpCode),
                              static_cast<intptr_t>(error),
                              static_cast<intptr_t>(answeredSeq),
                              static_cast<intptr_t>(result),
                              reinterpret_cast<intptr_t>(protocol)};
    return RTPostZBEvent(words);
}

void RZBFinishWriteToFifoQue(RTProtocol* protocol, intptr_t opCode, intptr_t linkObj, intptr_t hostChannel,
                             intptr_t replyOpCode, intptr_t error, intptr_t answeredSeq, intptr_t result) {
    if (opCode != kOpAckOpCode && opCode != kOpEmptySSQAndEnQRunQ && opCode != kOpDoMultiDebugStep) {
        Report(kDWarnInternal, "RZBFinishWriteToFiFoQue got unhandled opcode");
        return;
    }
    RTChannelHooks const& h = GetRTChannelHooks();
    void* link = reinterpret_cast<void*>(linkObj);
    if (link && (!h.isValidLinkObj || !h.isValidLinkObj(link)))
        link = nullptr;
    if (opCode == kOpDoMultiDebugStep) {
        // The step of a VI of a serving context; the words after the link
        // object are the step's.
        VirtualInstrument* const vi = link && h.viOfLinkObj && protocol->RTProtoServer() ? h.viOfLinkObj(link) : nullptr;
        if (vi && h.sendMultiDebugStep)
            h.sendMultiDebugStep(vi, hostChannel, replyOpCode, error, answeredSeq, result);
        return;
    }
    if (opCode == kOpEmptySSQAndEnQRunQ && link && h.viOfLinkObj && protocol->RTProtoServer())
        if (VirtualInstrument* const vi = h.viOfLinkObj(link))
            RTEmptySSQIntoRunQ(vi);
    MsgInfo msg;
    InitMsgInfo(protocol->GetZBContext(), &msg, static_cast<uint32_t>(replyOpCode), link, protocol, nullptr);
    msg.hostChannelID = static_cast<uint32_t>(hostChannel);
    msg.ansSeqNo = static_cast<uint32_t>(answeredSeq);
    msg.error = static_cast<MgErr>(error);
    msg.result = static_cast<uint32_t>(result);
    // On this thread the queue goes out now, in its order, instead of after
    // the rest of the pass.
    if (RTSendMsg(protocol, &msg, nullptr) == mgNoErr && ThIsStartUpThread())
        RTWritePending(protocol);
}

MgErr RTProtocolWait(RTProtocol* protocol, RTWaitCondition cond, void* param, int32_t timeoutMs) {
    if (!FindProtocolPart(protocol))
        return ncNotConnectedErr;
    uint32_t const start = MilliSecs();
    bool const uiThread = ThIsStartUpThread();
    for (;;) {
        int32_t done = 0;
        if (MgErr const err = cond(param, &done); err || done)
            return err;
        RTProtocolPart* const part = FindProtocolPart(protocol);
        if (!part || part->closeError != mgNoErr)
            return ncTimeOutErr;
        if (timeoutMs > 0 && static_cast<int32_t>(MilliSecs() - start) >= timeoutMs)
            return ncTimeOutErr;
        if (uiThread) {
            WDispatchQueuedEvents();
            RTWritePending(protocol);
            OccurProcessCurrentGroup();
        }
        WSleep(kWaitSliceMs);
    }
}

MgErr RTProtocolWait(ZBContext* context, RTWaitCondition cond, void* param) {
    RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
    if (!protocol)
        return ncNotConnectedErr;
    return RTProtocolWait(protocol, cond, param, 0);
}
