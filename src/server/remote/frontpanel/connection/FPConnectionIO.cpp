/*
 * Reads and writes front-panel messages over asynchronous socket calls that may finish at once or
 * later through a completion. A message is read in two steps, header then tail, and both end in
 * FPReadComplete, which runs the procedure stored in the connection's readProc. Queued messages
 * leave through FPPWritePendingMsges, one at a time, and WriteComplete releases each and posts the
 * event for the next. Completions and posted events carry a connection's id instead of its pointer
 * and resolve it on arrival, so a connection that went in between is simply not found.
 */
#include "server/remote/frontpanel/connection/FPConnectionIO.h"

#include <atomic>
#include <cstring>

#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPNetTraffic.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// Keeps the write loop from running nested; the user-interface thread's.
bool gFPInSendPendingMsges = false;
// Atomic because the increment happens on threads other than the user-interface one.
std::atomic<int32_t> gOffThreadWrites{0};

void Report(_DebugOutputLevel level, char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, level) << text;
}

// The connection of a completion's cookie unless it is gone or closing.
FPConnection* LiveConnection(NCEvt* evt) {
    // The cookie is resolved afresh, as the connection may have gone while the call was pending.
    // An error already in the record is kept; only a success is turned into ncConnClosedErr.
    FPConnection* const conn = ResolveConnectionID(static_cast<MagicCookie_t>(evt->arg));
    if (conn && !conn->IsClosing())
        return conn;
    if (evt->result == mgNoErr)
        evt->result = ncConnClosedErr;
    return nullptr;
}

int32_t CommandActionCover2(FPConnection* conn, MgErr err) {
    // The header is in native order by now, so it can guide the conversion of the tail. A tail
    // that doesn't convert closes the connection and never reaches CommandAction; a read error
    // skips the conversion and is passed on to it.
    if (err == mgNoErr && StandardizePacket(conn->received, *conn->body, conn->received.TailLength(),
                                            conn->remoteDebug, FPOrder::kFromWire) != mgNoErr) {
        Report(kDPrintf, "CommandActionCover2: malformed tail, Close connection");
        conn->Close(mgArgErr);
        return 0;
    }
    if (err == mgNoErr)
        LogNetTraffic(conn, kFPPacketHeaderSize + conn->received.TailLength(), true);
    return conn->CommandAction(err);
}

// Reads the tail into the body handle, which only grows here: with 256 bytes there, a tail of 100
// leaves it alone and one of 4096 enlarges it. A failed resize skips the read and ends like a
// failed read, through FPReadComplete. While the read is pending the result is 0, so that no
// caller posts another read.
int32_t FPReadMessageTail(FPConnection* conn, uint32_t length) {
    MgErr err = mgNoErr;
    if (static_cast<int64_t>(length) > DSGetHandleSize(conn->body))
        err = DSSetHandleSize(conn->body, length);
    int32_t count = static_cast<int32_t>(length);
    if (err == mgNoErr)
        err = GetFPSocketCalls().read(conn->nc, *conn->body, &count, kFPIOTimeoutMs, FPReadMessageTailCallBackCover,
                                      conn->conn, kNCReadStandard);
    if (err == mgNoErr)
        return FPReadComplete(conn, mgNoErr);
    if (err != ncInProgress)
        FPReadComplete(conn, err);
    return 0;
}

// Runs from FPReadComplete once the header is in. A header with a tail starts a second read; one
// without goes straight to CommandAction, as does a failed read with its error.
int32_t FPReadHeaderCallBackCover(FPConnection* conn, MgErr err) {
    if (err == mgNoErr)
        FPStandardizeHeader(&conn->received);
    uint32_t const tail = conn->received.TailLength();
    if (err == mgNoErr && tail != 0) {
        // Checked before the length sizes a handle or is narrowed to int32_t. The comparison is
        // unsigned, so a length of 0x80000000 counts as huge and not as negative.
        if (tail > static_cast<uint32_t>(FPMaxTailBytes())) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
                << "FPReadHeaderCallBack: tail of " << tail << " bytes is above \"FPMaxTailBytes\", closing";
            conn->Close(mgNoErr);
            return 0;
        }
        // FPReadComplete has already ended the header's read, so the tail is a read of its own and
        // has to claim the reading state again.
        if (!conn->StartRead()) {
            Report(kDWarn, "FPReadHeaderCallBack: conn already reading?");
            conn->Close(mgArgErr);
            return 0;
        }
        // Set before the read begins: if the tail is there at once, FPReadMessageTail calls
        // FPReadComplete, which takes its procedure from here.
        conn->readProc = CommandActionCover2;
        return FPReadMessageTail(conn, tail);
    }
    if (err == mgNoErr) {
        StandardizePacket(conn->received, nullptr, 0, conn->remoteDebug, FPOrder::kFromWire);
        LogNetTraffic(conn, kFPPacketHeaderSize, true);
    }
    return conn->CommandAction(err);
}

// Tells whether a message is the last one on its connection. The two close messages always are;
// those that close a single VI or panel are only when no VI reference is left, so with two still
// open the connection stays.
bool ClosesAfterWrite(FPConnection* conn, uint32_t op) {
    return op == kFPClientClose || op == kFPServerClose ||
           ((op == kFPClientCloseRemoteVI || op == kFPServerClosePanel) && conn->GetOpenVIRefCount() == 0);
}

// The id is resolved when the event runs. A connection that has gone or is closing by then is left
// alone, so posting a close twice does no harm.
int32_t PostedClose(intptr_t id, intptr_t err, intptr_t, intptr_t) {
    FPConnection* const conn = ResolveConnectionID(static_cast<MagicCookie_t>(id));
    if (conn && !conn->IsClosing())
        conn->Close(static_cast<MgErr>(err));
    return 0;
}

MgErr PostMessage(int32_t message, MagicCookie_t id, int32_t dropIfEqual, char const* failure) {
    MgErr const err = WPostZBMessage(static_cast<int32_t>(wAPPWIND), message, static_cast<intptr_t>(id), 0, 0, 0, 0,
                                     dropIfEqual, 0, -1);
    if (err != mgNoErr)
        Report(kDWarn, failure);
    return err;
}

}  // namespace

FPSocketCalls& GetFPSocketCalls() {
    static FPSocketCalls calls;
    return calls;
}

// StartRead claims the reading state; if it refuses, this is a quiet no-op. After a message
// handled at once the next read is posted, not called, so a run of waiting messages takes one
// event each and doesn't deepen the stack.
MgErr FPReadPendingMsges(FPConnection* conn) {
    if (!conn->StartRead())
        return mgNoErr;
    conn->readProc = FPReadHeaderCallBackCover;
    int32_t count = static_cast<int32_t>(kFPPacketHeaderSize);
    MgErr const err = GetFPSocketCalls().read(conn->nc, conn->GetHeaderPtr(), &count, -1,
                                              FPPReadPendingMsgesCallBackCover, conn->conn, kNCReadStandard);
    if (err == mgNoErr)
        return FPReadComplete(conn, mgNoErr) ? FPPostMessageToRead(conn->conn) : mgNoErr;
    if (err == ncInProgress)
        return err;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "FPReadPendingMsges Fails err = " << err << ", Close connection";
    // The header procedure still gets the error, through FPReadComplete, which then closes the
    // connection unless the server is shutting down.
    FPReadComplete(conn, err);
    return err;
}

// Can run nested: when header and tail are both there at once, the header's call runs
// FPReadHeaderCallBackCover, which reads the tail and enters here again for CommandActionCover2.
int32_t FPReadComplete(FPConnection* conn, MgErr err) {
    int32_t const state = conn->state;
    if (state != kConnClosing && state != kConnReading && state != kConnReadWrite) {
        Report(kDWarn, "FPReadComplete: bad state");
        conn->Close(mgArgErr);
        return 0;
    }
    if (state != kConnClosing)
        conn->Connection::ReadComplete();
    int32_t result = 0;
    if (FPReadProc const proc = conn->readProc) {
        // Cleared before the call because the procedure may store the next one, as the header's
        // does for the tail.
        conn->readProc = nullptr;
        result = proc(conn, err);
    }
    // The procedure may have closed the connection, so it is looked up again before its state is
    // used.
    if (ResolveConnectionID(conn->conn) != conn || conn->IsClosing())
        return result;
    int32_t const now = conn->state;
    uint32_t const op = conn->received.OpCode();
    // A message that closed the last open VI ends the connection too. With another VI still open,
    // reading goes on.
    if (now != kConnClosing && now != kConnClosed && (op == kFPClientCloseRemoteVI || op == kFPServerClosePanel) &&
        conn->GetOpenVIRefCount() == 0) {
        conn->Close(mgArgErr);
        return 0;
    }
    if (err != mgNoErr) {
        if (!gFP.shuttingDown)
            conn->Close(mgArgErr);
        return 0;
    }
    return result;
}

int32_t FPPReadPendingMsgesCallBackCover(NCEvt* evt, MagicCookie_t socket) {
    FPConnection* const conn = LiveConnection(evt);
    if (!conn)
        return 1;
    if (socket != conn->nc)
        Report(kDWarnInternal, "FPPReadPendingMsgesCallBack: connInfoP->m_nc != nc");
    if (evt->what != kNCEvtRead)
        Report(kDWarnInternal, "FPPReadPendingMsgesCallBack: read should be completed");
    // A failed header read closes here directly, without running readProc.
    if (evt->result != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "FPPReadPendingMsgesCallBack Fails err = " << evt->result << ", Close Connection";
        conn->Close(evt->result);
        return evt->result;
    }
    if (FPReadComplete(conn, mgNoErr))
        FPPostMessageToRead(conn->conn);
    return 0;
}

int32_t FPReadMessageTailCallBackCover(NCEvt* evt, MagicCookie_t) {
    FPConnection* const conn = LiveConnection(evt);
    if (!conn)
        return 1;
    // The result is passed on even when it is an error, so that CommandAction hears of a failed
    // tail read.
    if (FPReadComplete(conn, evt->result))
        FPPostMessageToRead(conn->conn);
    return 0;
}

int32_t FPWriteCallBackCover(NCEvt* evt, MagicCookie_t) {
    FPConnection* const conn = LiveConnection(evt);
    if (!conn)
        return 1;
    if (evt->result != mgNoErr)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "WriteCallBack err = 0x" << DbgFmtNum(static_cast<unsigned long>(evt->result), "%lx");
    return conn->WriteComplete(evt->result);
}

// Sends the current packet, converting it to wire order in place, so the buffer can't be read as
// native afterwards. An empty packet is a successful no-op. Only an idle or reading connection may
// start a write, since a pending read doesn't block one.
MgErr FPConnection::FPWriteData() {
    if (!ThIsStartUpThread()) {
        ++gOffThreadWrites;
        Report(kDWarn, "FPWriteData: not on the user-interface thread");
        return mgArgErr;
    }
    if (currentPacketLength < 1)
        return mgNoErr;
    int32_t const now = state;
    if (now != kConnIdle && now != kConnReading) {
        Report(kDWarn, "FPWriteData: bad state");
        Close(mgArgErr);
        return 1;
    }
    // The tail's walk reads the native header, so it goes first.
    uint8_t* const bytes = *packet;
    // Works on a copy of the header, as the bytes of the handle need not be aligned for the
    // struct.
    FPPacketHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (currentPacketLength > kFPPacketHeaderSize)
        StandardizePacket(header, bytes + kFPPacketHeaderSize, currentPacketLength - kFPPacketHeaderSize, remoteDebug,
                          FPOrder::kToWire);
    FPStandardizeHeader(&header);
    std::memcpy(bytes, &header, sizeof header);
    // Comes before the write because WriteComplete, called below when the write ends at once,
    // rejects a connection that is neither writing nor closing.
    StartWrite();
    LogNetTraffic(this, currentPacketLength, false);
    int32_t count = static_cast<int32_t>(currentPacketLength);
    MgErr const err = GetFPSocketCalls().write(nc, bytes, &count, kFPIOTimeoutMs, FPWriteCallBackCover, conn);
    if (err == ncInProgress)
        return err;
    return WriteComplete(err);
}

// Ends a write, whether it finished at once or through the completion. Success releases the queue
// element and frees the connection for the next message; a failure closes it and leaves the
// element and packet untouched here.
MgErr FPConnection::WriteComplete(MgErr err) {
    if (err != mgNoErr) {
        // The peer is unreachable: the connection goes.
        if (state != kConnClosing)
            CloseNow(err);
        return err;
    }
    int32_t const now = state;
    if (now != kConnClosing && now != kConnWriting && now != kConnReadWrite) {
        Report(kDWarn, "WriteComplete: bad state");
        Close(mgArgErr);
        return 1;
    }
    if (now != kConnClosing)
        Connection::WriteComplete();
    currentPacketLength = 0;
    currentMsg = FPMsgInfo();
    if (ConnWriteQueElm* const elm = currentWriteElm) {
        // The write loop takes no new element while this is set, so leaving it would stall the
        // queue.
        currentWriteElm = nullptr;
        elm->DeleteSelf();
    }
    // Set by FPPWritePendingMsges when the last message was still pending there.
    if (closeAfterWrite) {
        closeAfterWrite = false;
        if (state != kConnClosing)
            CloseNow(mgNoErr);
        return mgNoErr;
    }
    // After a write that finished at once the loop goes on as well; the posted event then finds
    // the queue empty and does nothing.
    FPPostMessageToWrite(conn);
    return mgNoErr;
}

MgErr FPPWritePendingMsges(FPConnection* conn) {
    if (!ThIsStartUpThread())
        return FPPostMessageToWrite(conn->conn);
    if (gFPInSendPendingMsges || conn->writeQueue.Count() == 0)
        return mgNoErr;
    gFPInSendPendingMsges = true;
    MgErr last = mgNoErr;
    bool closeDue = false;
    while (!closeDue && last == mgNoErr && !conn->currentWriteElm && conn->CanWrite()) {
        auto* const elm = static_cast<FPConnWriteQueElm*>(conn->writeQueue.Dequeue());
        if (!elm)
            break;
        conn->currentWriteElm = elm;
        conn->currentMsg = elm->Msg();
        uint32_t length = 0;
        conn->GetCurrentPacketPtr(&length);
        // What the build handed over (registered references) is no longer
        // the element's to free.
        elm->Msg() = conn->currentMsg;
        // The build produced nothing to send. The element is dropped and the loop goes on, so one
        // such message doesn't hold up those behind it.
        if (length == 0) {
            conn->currentWriteElm = nullptr;
            elm->DeleteSelf();
            continue;
        }
        // Decided before the write, because a write that completes at once resets currentMsg.
        closeDue = ClosesAfterWrite(conn, conn->currentMsg.opCode);
        last = conn->FPWriteData();
    }
    // A close due after a pending write is left to WriteComplete, since closing now would cut the
    // message off. If the write has ended, the connection closes here.
    if (closeDue && last == ncInProgress)
        conn->closeAfterWrite = true;
    else if (closeDue && conn->state != kConnClosing)
        conn->CloseNow(mgNoErr);
    gFPInSendPendingMsges = false;
    return last == ncInProgress ? mgNoErr : last;
}

void FPPWriteAllPendingMsges() {
    // Each id is resolved at its turn, as a write to one connection may close it.
    for (MagicCookie_t const id : FPConnectionIDs()) {
        FPConnection* const conn = ResolveConnectionID(id);
        if (conn && !conn->IsClosing() && conn->writeQueue.Count() > 0)
            FPPWritePendingMsges(conn);
    }
}

MgErr FPPostMessageToRead(MagicCookie_t id) {
    return PostMessage(kMsgFPPRead, id, 0, "FPPostMessageToRead: error returned from WPostEventCI");
}

MgErr FPPostMessageToWrite(MagicCookie_t id) {
    // One waiting write event per connection is enough.
    return PostMessage(kMsgFPPWrite, id, 1, "FPPostMessageToWrite: error returned from WPostEventCI");
}

MgErr FPPostClose(MagicCookie_t id, MgErr err) {
    return WPostUserProc(PostedClose, 1, 0, static_cast<intptr_t>(id), err, 0, 0, 1, nullptr);
}

void FPPostDeletion(MagicCookie_t id) {
    if (WPostUserProc(FPConnDeleteSelf, 0, 0, static_cast<intptr_t>(id), 0, 0, 0, 1, nullptr) != mgNoErr)
        Report(kDWarn, "FPConnection::CloseNow: can't post the deletion");
}

int32_t FPConnDeleteSelf(intptr_t id, intptr_t, intptr_t, intptr_t) {
    FPConnection* const conn = ResolveConnectionID(static_cast<MagicCookie_t>(id));
    if (!conn)
        return 0;
    // A wrong state is only reported; the deletion goes ahead.
    if (conn->state != kConnClosing || !conn->IsClosing())
        Report(kDWarn, "FPConnDeleteSelf: connection not closing???");
    conn->DeleteSelf();
    return 0;
}

int32_t FPOffThreadWrites() {
    return gOffThreadWrites;
}
