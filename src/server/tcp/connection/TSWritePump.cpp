/*
 * Builds outgoing messages, queues them and writes them to the socket one after another. The send
 * functions end in TSStartWriteIfIdle, which starts the pump unless a write is under way;
 * TSStartNextWrite then takes elements until one stays in progress, and TSWriteCallback resumes it
 * through TSWriteDone. currentWriteElm marks the pump as occupied and writeBuffer holds the bytes
 * being sent. A written procedure may close the connection, so it is looked up again by cookie
 * after such a call.
 */
#include "server/tcp/connection/TSWritePump.h"

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "server/base/ServerLog.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/tcp/connection/TSSocketCalls.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";

void TraceCallback(char const* which, NCEvt const* evt, ConnInfo const* c, MagicCookie_t socket) {
    if (!gTS.trace)
        return;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << which << "connID=" << DbgFmtCookie(static_cast<MagicCookie_t>(evt->arg))
        << ", connInfo=" << static_cast<void const*>(c) << ", nc=" << DbgFmtCookie(socket)
        << ", err=" << evt->result;
}

// Writes the header (and the detail) through p; the bytes written.
void PutMessage(TCPServerPacket& p, uint32_t id, uint32_t uniqueId, int32_t err, unsigned char const* detail) {
    // These four longs make up the 16-byte header: error, id, unique id and body length. Both
    // passes must put the same fields, since the first measures what the second writes.
    p.PutLong(static_cast<uint32_t>(err));
    p.PutLong(id);
    p.PutLong(uniqueId);
    p.PutLong(static_cast<uint32_t>(p.GetSize() - static_cast<int32_t>(kTSHeaderSize)));
    if (detail)
        p.PutPStr(detail);
}

// The current element written: true when the pump goes on, else *result
// is what it answers.
bool FinishCurrentWrite(ConnInfo* c, MgErr err, MgErr* result) {
    *result = mgNoErr;
    c->WriteComplete();
    if (c->writeBuffer) {
        DSDisposePtr(c->writeBuffer);
        c->writeBuffer = nullptr;
    }
    if (err != mgNoErr) {
        // The element stays in currentWriteElm, which keeps TSStartNextWrite from sending anything
        // more on the failed connection.
        c->writeError = err;
        *result = err;
        return false;
    }
    auto* const elm = static_cast<TSConnWriteQueElm*>(c->currentWriteElm);
    if (elm && elm->written) {
        MagicCookie_t const cookie = c->conn;
        // The element is still current here, so a message queued by the procedure cannot start a
        // nested write; the pump sends it afterwards.
        elm->written(c, nullptr, 0);
        // If the connection is gone, neither c nor the element may be touched. The result stays
        // mgNoErr because the write itself succeeded.
        if (TSFindConnection(cookie) != c)
            return false;
    }
    c->currentWriteElm = nullptr;
    if (elm)
        elm->DeleteSelf();
    return true;
}

}  // namespace

int32_t TSReadCallback(NCEvt* evt, MagicCookie_t socket) {
    ConnInfo* const c = TSFindConnection(static_cast<MagicCookie_t>(evt->arg));
    TraceCallback("TSReadCallback: ", evt, c, socket);
    if (!c)
        return 1;
    TSReadDelivered(c, evt->result, evt->u.io.done);
    return 0;
}

int32_t TSWriteCallback(NCEvt* evt, MagicCookie_t socket) {
    ConnInfo* const c = TSFindConnection(static_cast<MagicCookie_t>(evt->arg));
    TraceCallback("TSWriteCallback: ", evt, c, socket);
    if (!c)
        return 1;
    // While the read loop runs, the close is left to RunReads, which finds the error in
    // writeError.
    if (TSWriteDone(c, evt->result) != mgNoErr && !c->inReadLoop)
        if (ConnInfo* const alive = TSFindConnection(static_cast<MagicCookie_t>(evt->arg)))
            TSCloseConnection(alive, alive->writeError);
    return 0;
}

MgErr TSStartWriteIfIdle(ConnInfo* c) {
    // The completion of the running write takes the next element from the queue.
    if (c->state == kConnWriting || c->state == kConnReadWrite)
        return mgNoErr;
    return TSStartNextWrite(c);
}

MgErr TSStartNextWrite(ConnInfo* c) {
    for (;;) {
        if (c->currentWriteElm)
            return mgNoErr;
        ConnWriteQueElm* const elm = c->writeQueue.Dequeue();
        if (!elm)
            return mgNoErr;
        c->currentWriteElm = elm;
        uint32_t size = 0;
        c->writeBuffer = c->GetCurrentPacketPtr(&size);
        // Idle becomes writing, a state with a read under way becomes read and write, and closing
        // is kept so that the close is not forgotten.
        if (c->state == kConnIdle)
            c->state = kConnWriting;
        else if (c->state != kConnClosing)
            c->state = kConnReadWrite;
        int32_t count = static_cast<int32_t>(size);
        MgErr const err = GetTSSocketCalls().write(c->nc, c->writeBuffer, &count, -1, TSWriteCallback, c->conn);
        // The buffer has to live until the callback; FinishCurrentWrite frees it.
        if (err == ncInProgress)
            return mgNoErr;
        MgErr result = mgNoErr;
        // A write that finished at once is ended here and the loop goes on, so a long queue does
        // not deepen the stack.
        if (!FinishCurrentWrite(c, err, &result))
            return result;
    }
}

MgErr TSWriteDone(ConnInfo* c, MgErr err) {
    MgErr result = mgNoErr;
    if (!FinishCurrentWrite(c, err, &result))
        return result;
    return TSStartNextWrite(c);
}

MgErr TSQueueMessage(ConnInfo* c, uint32_t id, uint32_t uniqueId, int32_t err, unsigned char const* detail,
                     TSWrittenProc written) {
    if (c->state == kConnClosing || c->state == kConnClosed)
        return kTSClosingErr;
    TCPServerPacket packet;
    // Without a buffer this pass only adds up the size that AllocatePacket needs.
    PutMessage(packet, id, uniqueId, err, detail);
    if (MgErr const alloc = packet.AllocatePacket())
        return alloc;
    PutMessage(packet, id, uniqueId, err, detail);
    auto* const elm = static_cast<TSConnWriteQueElm*>(c->AllocNewQueElement(&packet));
    if (!elm)
        return mFullErr;
    // Set before queueing, because the write can finish inside TSStartWriteIfIdle. The procedure
    // may then have closed the connection by the time this function returns, so callers should
    // look it up again before using it.
    elm->written = written;
    c->writeQueue.Enqueue(elm, 0, 0, nullptr);
    return TSStartWriteIfIdle(c);
}

MgErr TSSendMessage(ConnInfo* c, uint32_t id, uint32_t uniqueId, TSWrittenProc written) {
    return TSQueueMessage(c, id, uniqueId, 0, nullptr, written);
}

MgErr TSSendErrorReply(ConnInfo* c, uint32_t id, uint32_t uniqueId, int32_t err, unsigned char const* detail) {
    return TSQueueMessage(c, id, uniqueId, err, detail, nullptr);
}

MgErr TSQueuePacket(ConnInfo* c, TCPServerPacket& packet) {
    if (c->state == kConnClosing || c->state == kConnClosed)
        return kTSClosingErr;
    auto* const elm = static_cast<TSConnWriteQueElm*>(c->AllocNewQueElement(&packet));
    if (!elm)
        return mFullErr;
    c->writeQueue.Enqueue(elm, 0, 0, nullptr);
    return TSStartWriteIfIdle(c);
}

MgErr TSSendReply(ConnInfo* c, TCPServerPacket& packet, uint32_t id, uint32_t uniqueId,
                  std::function<void(bool writing)> const& body) {
    if (c->state == kConnClosing || c->state == kConnClosed)
        return kTSClosingErr;
    auto const pass = [&](bool writing) {
        packet.PutLong(0);
        packet.PutLong(id);
        packet.PutLong(uniqueId);
        // The length is known only once the packet is allocated: a packet of 52 bytes carries 36.
        // The first pass puts 0 in the same 4 bytes.
        packet.PutLong(static_cast<uint32_t>(writing ? packet.GetSize() - static_cast<int32_t>(kTSHeaderSize) : 0));
        body(writing);
    };
    // The body procedure runs twice and must put the same items both times, or the allocated size
    // will not fit.
    pass(false);
    if (MgErr const err = packet.AllocatePacket())
        return err;
    pass(true);
    return TSQueuePacket(c, packet);
}

void TSHandleConnClose(Connection* c, void*, int32_t) {
    // Runs once the message has been written, so the peer is sent the goodbye before the
    // connection closes.
    TSCloseConnection(static_cast<ConnInfo*>(c), 1);
}
