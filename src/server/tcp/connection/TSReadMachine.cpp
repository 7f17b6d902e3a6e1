/*
 * Takes messages off the socket as a chain of steps, each of which starts the next read and names
 * the handler for its result. Results from the callback or from a read that finished at once meet
 * in TSReadDelivered, which stores them in the connection; RunReads then passes them through
 * TSReadDone to the handler. Handlers may close the connection, so the code keeps its cookie and
 * looks it up again before going on. A failed read is closed in TSReadDone, after its handler has
 * cleaned up.
 */
#include "server/tcp/connection/TSReadMachine.h"

#include <algorithm>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/connection/TSSocketCalls.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
// Pascal string: the first byte is the length, 12 for "reading data".
constexpr unsigned char kReadingData[] = "\x0c" "reading data";

// Only written, never read.
unsigned char gTSDrainBuffer[kTSDrainBufferSize];

// Runs delivered reads until none waits; stops when the connection goes.
void RunReads(ConnInfo* c) {
    MagicCookie_t const cookie = c->conn;
    c->inReadLoop = true;
    // A handler that starts a read which finishes at once sets readReady again, and the loop takes
    // it up here instead of recursing.
    while (c->readReady) {
        c->readReady = false;
        TSReadDone(c, c->readResult);
        if (!(c = TSFindConnection(cookie)))
            return;
    }
    c->inReadLoop = false;
    // TSWriteCallback leaves the close to this point when a write fails while the loop runs,
    // because closing earlier would pull the connection from under the handler.
    if (c->writeError != mgNoErr)
        TSCloseConnection(c, c->writeError);
}

// Starts a socket read of n bytes into buffer for the step handler.
void StartRead(ConnInfo* c, void* buffer, int32_t n, ConnInfo::ReadHandler handler) {
    c->StartRead();
    // Set before the read is issued, since its completion needs the handler.
    c->readHandler = handler;
    int32_t count = n;
    MgErr const err =
        GetTSSocketCalls().read(c->nc, buffer, &count, c->ReadTimeoutMs(), TSReadCallback, c->conn, kNCReadStandard);
    if (err == ncInProgress)
        return;
    // A short read without an error cannot be used as the message.
    TSReadDelivered(c, err == mgNoErr && count != n ? MgErr{ncConnClosedErr} : err, count);
}

// The read completes at once, nothing read.
void CompleteNow(ConnInfo* c, ConnInfo::ReadHandler handler) {
    c->StartRead();
    c->readHandler = handler;
    TSReadDelivered(c, mgNoErr, 0);
}

void FreeBody(ConnInfo* c) {
    if (c->receiveBuffer)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&c->receiveBuffer));
}

void DrainNext(ConnInfo* c) {
    // A body of 1200 bytes is skipped in reads of 512, 512 and 176.
    int32_t const n = static_cast<int32_t>(std::min<int64_t>(c->drainLeft, kTSDrainChunk));
    if (n <= 0)
        CompleteNow(c, TSHandleDataDrain);
    else
        StartRead(c, gTSDrainBuffer, n, TSHandleDataDrain);
}

void StartDrain(ConnInfo* c) {
    c->drainLeft = c->header.length;
    DrainNext(c);
}

void MessageCompleted(ConnInfo* c, MgErr err) {
    // Only the body is released here; TSReadDone closes the connection afterwards.
    if (err != mgNoErr) {
        FreeBody(c);
        return;
    }
    c->LogHeader(ConnInfo::kLogImportant, "Receiving message");
    MagicCookie_t const cookie = c->conn;
    if (c->header.error != 0) {
        unsigned char detail[256] = {};
        if (c->receiveBuffer && c->header.length > 0) {
            unsigned char const* const body = *c->receiveBuffer;
            // The string's own length byte is cut to what the body holds: with a body of 4 bytes
            // and a length byte of 10, 3 characters are copied. One byte can count to 255 at most,
            // so detail has room for the text and its length.
            uint32_t const n = std::min<uint32_t>(body[0], c->header.length - 1);
            detail[0] = static_cast<unsigned char>(n);
            std::memcpy(detail + 1, body + 1, n);
        }
        c->HandleReadWithError(c->header.error, detail);
        if ((c = TSFindConnection(cookie)) != nullptr) {
            FreeBody(c);
            TSStartHeaderRead(c);
        }
        return;
    }
    // A false result leaves the body in place and starts no header read here.
    if (c->HandleCompletedMessageSelf() && (c = TSFindConnection(cookie)) != nullptr) {
        FreeBody(c);
        TSStartHeaderRead(c);
    }
}

}  // namespace

void TSReadDelivered(ConnInfo* c, MgErr err, int32_t count) {
    c->readResult = err;
    c->readCount = count;
    c->readReady = true;
    // Inside the loop storing the result is enough; the running loop picks it up.
    if (!c->inReadLoop)
        RunReads(c);
}

void TSStartHeaderRead(ConnInfo* c) {
    // Idle and writing are the states without a read under way; a second read would compete for
    // the same stream and handler fields.
    if (c->state != kConnIdle && c->state != kConnWriting) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "TSStartHeaderRead: bad state";
        return;
    }
    StartRead(c, c->headerBytes, static_cast<int32_t>(kTSHeaderSize), TSHandleHeaderRead);
}

void TSReadDone(ConnInfo* c, MgErr err) {
    // Has to precede the handler, which may start the next read and needs a state that allows it.
    c->ReadComplete();
    c->NoteActivity();
    MagicCookie_t const cookie = c->conn;
    ConnInfo::ReadHandler const handler = c->readHandler;
    // Cleared before the call, because the handler may install the one for the next read.
    c->readHandler = nullptr;
    if (err == ncTimeOutErr)
        TSrvrLog(kTSServerImportant, "Closing connection",
                 c->greetingDone ? "NO MESSAGE WITHIN %ld ms" : "NO GREETING WITHIN %ld ms",
                 static_cast<long>(c->ReadTimeoutMs()));
    if (handler)
        handler(c, err);
    if (err != mgNoErr)
        if (ConnInfo* const alive = TSFindConnection(cookie))
            TSCloseConnection(alive, err);
}

void TSHandleHeaderRead(ConnInfo* c, MgErr err) {
    if (err != mgNoErr)
        return;
    c->header = TSDecodeHeader(c->headerBytes);
    switch (c->CheckMessageValidity(c->header.msgId)) {
    case kTSMsgShouldBeGreeting:
        c->LogHeader(ConnInfo::kLogImportant, "Should have been greeting");
        TSCloseConnection(c, 1);
        return;
    // This case and the next are logged and then go on, so the body that follows the header is
    // still taken off the stream.
    case kTSMsgOutOfRange:
        c->LogHeader(ConnInfo::kLogImportant, "Message out of range");
        break;
    case kTSMsgWrongDirection:
        c->LogHeader(ConnInfo::kLogImportant, "Message in wrong direction");
        break;
    case kTSMsgValid:
        break;
    }
    if (c->header.error != 0) {
        // The result is not needed: if the error's detail cannot be stored, the drain skips it and
        // the next header follows.
        TSStartDataRead(c);
        return;
    }
    if (c->header.length == 0) {
        MessageCompleted(c, mgNoErr);
        return;
    }
    MagicCookie_t const cookie = c->conn;
    if (int32_t const r = TSStartDataRead(c)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "TSHandleHeaderRead: error " << r << " from TSStartDataRead on conn " << DbgFmtCookie(cookie);
        // For result 2 the drain has already been started. If its first read finished at once, the
        // running loop handles it only after this call returns.
        if (ConnInfo* const alive = TSFindConnection(cookie))
            alive->HandleReadWithError(r, kReadingData);
    }
}

int32_t TSStartDataRead(ConnInfo* c) {
    if (c->state != kConnIdle && c->state != kConnWriting) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "TSStartDataRead: bad state";
        return 1;
    }
    if (c->header.length == 0) {
        MessageCompleted(c, mgNoErr);
        return 0;
    }
    // Also makes receiveBuffer null, which below means that the body was too large or found no
    // memory.
    FreeBody(c);
    if (c->header.length <= c->MaxBodyBytes())
        c->receiveBuffer = reinterpret_cast<unsigned char**>(DSNewHandle(c->header.length));
    if (!c->receiveBuffer) {
        c->LogHeader(ConnInfo::kLogImportant, "TSStartDataRead:could not allocate buffer");
        StartDrain(c);
        return 2;
    }
    // The read keeps the address inside the handle, so the handle must not be resized or freed
    // until the read completes.
    StartRead(c, *c->receiveBuffer, static_cast<int32_t>(c->header.length), TSHandleCompletedMessage);
    return 0;
}

void TSHandleCompletedMessage(ConnInfo* c, MgErr err) {
    MessageCompleted(c, err);
}

void TSHandleDataDrain(ConnInfo* c, MgErr err) {
    if (err != mgNoErr)
        return;
    c->drainLeft -= c->readCount;
    // The next header begins right after the last skipped byte, so no header read may start
    // earlier.
    if (c->drainLeft < 1)
        TSStartHeaderRead(c);
    else
        DrainNext(c);
}
