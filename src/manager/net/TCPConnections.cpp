// The socket layer: start and stop, TCP listeners, connections, reads and
// writes in their four modes, the processing of ready connections, closing,
// the blocking forms and the mapping of socket errors.
#include "manager/net/TCPConnections.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/net/NCRecords.h"
#include "manager/net/SocketMonitor.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformSockets.h"

// Runs TCP and UDP connections over non-blocking sockets, with their records looked up by cookie
// and guarded by gNCRights. A request first tries its work at once; if the socket would block, its
// parameter block stays in the connection's read or write slot, the monitor is asked to watch and
// a time-out is armed. Socket events and time-outs come back as ready flags, and NCProcessConn
// uses them to carry the waiting operation on. Completions are queued under the lock and run once
// it has been released. NCPreInit has to come before NCInit, which needs the locks and the poll
// occurrence made there.
static const char _rcsid_[] = "";

NCSettings gNCSettings;
// Milliseconds WaitBlocking sleeps between two looks at the status. A larger value makes the
// blocking calls notice their completion later.
int32_t gNCBlockingSocketPollInterval = 5;

namespace {

constexpr char kModule[] = "manager/connect";
// A standard read of fewer bytes than this reads as many from the socket.
constexpr int32_t kNCReadAheadBytes = 1024;

// Set by NCWakeUserInterface to bring on a pass of NCPollHandler. NCInit fails with mFullErr while
// this or its handler is 0.
Occurrence gPoll = 0;
OccHandler gPollHdlr = 0;
std::atomic<int32_t> gNCInited{0};  // 0 not yet, 1 ready, -1 failed
// Written before gNCInited is stored with release order, so a thread that reads -1 there with
// acquire order may read this without the lock.
MgErr gNCInitErr = mgNoErr;
// Nonzero makes SockToMgErr log the socket errors it maps, apart from the two in-progress codes.
std::atomic<int32_t> gNCCallbackDebugging{0};
// The connections the monitor found ready for the user-interface thread, in
// the order it found them, each once; under gNCRights. When one could not be
// queued, the next pass processes every connection.
std::vector<MagicCookie_t> gNCReady;
bool gNCProcessAll = false;

struct SockErrCode {
    int32_t sockErr;
    MgErr err;
};

// Searched from the top, and the first match wins. EAGAIN and EWOULDBLOCK are the same number on
// many systems; a repeated entry does no harm in a table, while two equal case labels in a switch
// would not compile.
constexpr SockErrCode kSockErrors[] = {
    {EAGAIN, ncInProgress},          {EINPROGRESS, ncInProgress},     {EWOULDBLOCK, ncInProgress},
    {ENOMEM, ncSysOutOfMem},         {ENOBUFS, ncSysOutOfMem},        {EACCES, ncBadAddressErr},
    {EADDRNOTAVAIL, ncBadAddressErr}, {EINVAL, ncConnClosedErr},      {EPIPE, ncConnClosedErr},
    {ECONNRESET, ncConnClosedErr},   {EMFILE, ncTooManyFilesErr},     {ENFILE, ncTooManyFilesErr},
    {EMSGSIZE, ncMsgTooLongErr},
    {EDESTADDRREQ, mgArgErr},        {EPROTOTYPE, mgArgErr},          {ENOPROTOOPT, mgArgErr},
    {EPROTONOSUPPORT, mgArgErr},     {ESOCKTNOSUPPORT, mgArgErr},     {ENOTSOCK, mgArgErr},
    {EOPNOTSUPP, ncNotSupportedErr}, {EPFNOSUPPORT, ncNotSupportedErr}, {EAFNOSUPPORT, ncNotSupportedErr},
    {EADDRINUSE, ncAddrInUseErr},    {ENETUNREACH, ncNetErr},         {ENETRESET, ncNetErr},
    {ENETDOWN, ncNetErr},            {EHOSTUNREACH, ncNetErr},        {ECONNABORTED, ncSysConnAbortedErr},
    {EISCONN, ncAlreadyConnectedErr}, {ENOTCONN, ncNotConnectedErr},  {ETIMEDOUT, ncTimeOutErr},
    {ECONNREFUSED, ncConnRefusedErr}, {EALREADY, ncBusyErr},
};

// One configuration value of the layer: a Boolean or int32 key of the
// engine's configuration; the default stands when the key is not set.
int32_t NCConfigValue(int32_t type, char const* key, int32_t defaultValue) {
    // A Pascal string: one length byte and at most 255 characters.
    unsigned char name[256];
    CToPStr(key, name);
    int32_t value = defaultValue;
    CfgGetDefault(type, name, &value);
    return value;
}

// Takes the defaults from a fresh NCSettings rather than from gNCSettings, so that starting again
// after NCUninit does not inherit values read the time before.
void ReadSettings() {
    NCSettings const d;
    gNCSettings.dnsLookupEnabled = NCConfigValue(kCfgBoolean, "DNSLookupEnabled", d.dnsLookupEnabled) != 0;
    gNCSettings.setReuseAddr = NCConfigValue(kCfgBoolean, "SocketSetReuseAddr", d.setReuseAddr) != 0;
    gNCSettings.listenBacklog = NCConfigValue(kCfgLong, "SocketListenBacklog", d.listenBacklog);
    gNCSettings.sendBufferSize = NCConfigValue(kCfgLong, "SocketSendBufferSize", d.sendBufferSize);
    gNCSettings.recvBufferSize = NCConfigValue(kCfgLong, "SocketRecvBufferSize", d.recvBufferSize);
    gNCSettings.sendChunkSize = NCConfigValue(kCfgLong, "SocketSendChunkSize", d.sendChunkSize);
}

// Call it directly after the failing call: another system call or a debug line in between may
// change errno.
MgErr LastSockErr() { return SockToMgErr(errnoGet()); }

// A negative setting leaves the system's own buffer size in place, while 0 is passed on. The
// results are ignored, since a socket works with whatever size it has.
void SetBufferSizes(int32_t fd) {
    if (gNCSettings.sendBufferSize >= 0)
        PlatformSocketSetOption(fd, PlatformSockOption::kSendBuffer, gNCSettings.sendBufferSize);
    if (gNCSettings.recvBufferSize >= 0)
        PlatformSocketSetOption(fd, PlatformSockOption::kRecvBuffer, gNCSettings.recvBufferSize);
}

// ---- unread data

int32_t UnreadSize(NConnInfo const* c) { return c->unread ? DSGetHandleSize(c->unread) : 0; }

// Moves up to n bytes from the front of the unread data to dst; in line mode
// it stops after a CR LF pair. The count moved.
int32_t TakeUnread(NConnInfo* c, uint8_t* dst, int32_t n, bool line, bool* sawLineEnd) {
    int32_t size = UnreadSize(c);
    // Dereferenced without a check, so a caller must first have found UnreadSize above 0.
    uint8_t const* src = *c->unread;
    int32_t moved = 0;
    if (line) {
        // With the six unread bytes A B CR LF C D and n = 10, four bytes move and C D stay for the
        // next read. With n = 3 the loop stops after the CR and no line end is reported.
        while (moved < n && moved < size) {
            dst[moved] = src[moved];
            ++moved;
            if (moved >= 2 && src[moved - 2] == '\r' && src[moved - 1] == '\n') {
                *sawLineEnd = true;
                break;
            }
        }
    } else {
        moved = n < size ? n : size;
        MoveBlock(src, dst, static_cast<uint32_t>(moved));
    }
    if (moved == size) {
        // The handle is kept at size 0, which UnreadSize reports just as it does a missing handle.
        DSSetHandleSize(c->unread, 0);
    } else {
        // The two ranges can overlap, so MoveBlock has to cope with that. With size 6 and moved 4,
        // the two bytes at offset 4 go to offset 0, and the handle is cut to 2 only afterwards.
        MoveBlock(*c->unread + moved, *c->unread, static_cast<uint32_t>(size - moved));
        DSSetHandleSize(c->unread, static_cast<uint32_t>(size - moved));
    }
    return moved;
}

// Puts bytes back in front of the unread data; 2 when it cannot grow.
MgErr PutBack(NConnInfo* c, uint8_t const* src, int32_t n) {
    if (n <= 0)
        return mgNoErr;
    int32_t size = UnreadSize(c);
    // Added in 64 bits, because the sum of two int32 sizes could overflow before the comparison.
    if (static_cast<int64_t>(size) + n > INT32_MAX)
        return mFullErr;
    if (DSSetHandleSizeOrNewHandle(&c->unread, static_cast<uint32_t>(size + n)) != mgNoErr)
        return mFullErr;
    // The old bytes move up first; copying src first would overwrite them. Unread D E with A B C
    // put back becomes A B C D E. The handle is dereferenced anew here because resizing may have
    // moved its block.
    MoveBlock(*c->unread, *c->unread + n, static_cast<uint32_t>(size));
    MoveBlock(src, *c->unread, static_cast<uint32_t>(n));
    return mgNoErr;
}

// The index after the first CR LF pair that ends within [from, to), or -1.
int32_t LineEnd(uint8_t const* buf, int32_t from, int32_t to) {
    // Stopping at i + 1 < to keeps the look at the second byte in range. For a b CR LF c with from
    // 0 and to 5 the result is 4, the index of c.
    for (int32_t i = from; i + 1 < to; ++i) {
        if (buf[i] == '\r' && buf[i + 1] == '\n')
            return i + 2;
    }
    return -1;
}

// A read that timed out: buffered and CR LF reads give their bytes back and deliver nothing.
MgErr ReadTimedOut(NConnInfo* c, NCParamBlock* pb) {
    // The other modes keep what has arrived, and pb->done reports it along with the time-out. In
    // these two the next read meets the same bytes again, in their old order.
    if (pb->mode == kNCReadBuffered || pb->mode == kNCReadCRLF) {
        MgErr err = PutBack(c, static_cast<uint8_t const*>(pb->buffer), pb->done);
        pb->done = 0;
        // mFullErr replaces the time-out here because bytes of the stream are lost; ContinueRead
        // closes the connection on it.
        if (err)
            return err;
    }
    return ncTimeOutErr;
}

// ---- reading and writing

MgErr NCReadLow(NConnInfo* c, NCParamBlock* pb) {
    // Can be called again for the same block: pb->done holds the progress, so after ncInProgress
    // the next call goes on where this one stopped. Unread data is used up before the socket is
    // asked.
    auto* buf = static_cast<uint8_t*>(pb->buffer);
    int32_t const want = pb->requested;
    bool const line = pb->mode == kNCReadCRLF;
    // When bytes are still wanted after this step without a line end, the unread data is empty.
    // The PutBack calls below rely on that: newer bytes put in front of older ones would break the
    // order of the stream.
    if (pb->done < want && UnreadSize(c) > 0) {
        bool lineEnd = false;
        pb->done += TakeUnread(c, buf + pb->done, want - pb->done, line, &lineEnd);
        if (lineEnd)
            return mgNoErr;
    }
    MgErr err = mgNoErr;
    // Steps one byte back, so that a CR at the end of one piece is matched with an LF at the start
    // of the next. With done = 5 and a CR at index 4, the scan starts at 4, and an LF arriving at
    // index 5 gives an end of 6.
    int32_t scanFrom = pb->done > 0 ? pb->done - 1 : 0;
    // A read of 0 bytes skips the loop and succeeds without touching the socket. In CR LF mode a
    // full buffer also ends the read with success, even when no line end was found.
    while (pb->done < want) {
        int32_t const rest = want - pb->done;
        // A short rest also takes what follows it, which waits as unread
        // data for the next read.
        bool const ahead = !line && rest < kNCReadAheadBytes;
        // A stack buffer, because the receive may bring more than the caller's buffer has room
        // for.
        uint8_t aheadBytes[kNCReadAheadBytes];
        uint8_t* const into = ahead ? aheadBytes : buf + pb->done;
        int32_t n =
            NCRetryInterrupted([&] { return PlatformSocketRecv(c->fd, into, ahead ? kNCReadAheadBytes : rest); });
        // Possible only when reading ahead, as otherwise no more than rest is asked for;
        // aheadBytes therefore holds the data. If 4 bytes are wanted and 10 arrive, 4 go to the
        // caller and 6 become unread data.
        if (n > rest) {
            MoveBlock(aheadBytes, buf + pb->done, static_cast<uint32_t>(rest));
            pb->done = want;
            return PutBack(c, aheadBytes + rest, n - rest);
        }
        if (ahead && n > 0)
            MoveBlock(aheadBytes, buf + pb->done, static_cast<uint32_t>(n));
        // A receive of 0 bytes means that the peer has ended its side of the stream. What came
        // before stays counted in pb->done and is reported along with the error.
        if (n == 0) {
            err = ncConnClosedErr;
            break;
        }
        if (n < 0) {
            err = LastSockErr();
            if (err != ncInProgress)
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                    << "NCReadLow socket (" << DbgFmtNetObject(c->fd) << ") returned err=" << err;
            break;
        }
        pb->done += n;
        if (line) {
            int32_t end = LineEnd(buf, scanFrom, pb->done);
            if (end >= 0) {
                // What follows the line end belongs to the next read. done is then cut back to
                // end, so the count includes the CR LF pair and nothing after it.
                err = PutBack(c, buf + end, pb->done - end);
                pb->done = end;
                return err;
            }
            // The last byte may be a CR whose LF is still to come, so it is scanned again with the
            // next piece.
            scanFrom = pb->done - 1;
        }
    }
    // A time-out of 0 means do not wait, so a socket with nothing more to give ends the read here
    // instead of leaving it pending.
    if (err == ncInProgress && pb->timeout == 0)
        err = ncTimeOutErr;
    // Covers a socket that itself reported ETIMEDOUT as well as the zero time-out above; both give
    // bytes back in the modes that need it.
    if (err == ncTimeOutErr)
        err = ReadTimedOut(c, pb);
    // Immediate mode is satisfied by whatever has come, from one byte up. With none at all the
    // read stays in progress and waits.
    if (pb->mode == kNCReadImmediate && err == ncInProgress && pb->done > 0)
        err = mgNoErr;
    return err;
}

// One send of the piece at pb->done: from the buffer, or of a file send
// from the head (telling more follows when the file's bytes do) or the file.
int32_t SendPiece(NConnInfo* c, NCParamBlock* pb, int32_t piece) {
    auto const* buf = static_cast<uint8_t const*>(pb->buffer);
    if (!pb->file)
        return PlatformSocketSend(c->fd, buf + pb->done, piece);
    // With headCount 100 and requested 1100, the first piece is cut to the 100 head bytes, and the
    // file takes over once done reaches 100.
    if (pb->done < pb->headCount) {
        int32_t const head = pb->headCount - pb->done;
        // No file bytes follow this head, so it goes out as a plain send; announcing more data
        // could make the system hold back the last segment.
        if (pb->requested == pb->headCount)
            return PlatformSocketSend(c->fd, buf + pb->done, piece);
        return PlatformSocketSendMore(c->fd, buf + pb->done, piece < head ? piece : head);
    }
    // Bytes of the head do not count towards the place in the file. With fileOffset 500, headCount
    // 100 and done 300, sending goes on at file offset 700.
    return PlatformSocketSendFile(c->fd, pb->file, pb->fileOffset + (pb->done - pb->headCount), piece);
}

// Sends until pb->requested bytes are out or the socket takes no more. A short send just advances
// pb->done, and ContinueWrite calls this again from there when the socket is writable.
MgErr NCWriteLow(NConnInfo* c, NCParamBlock* pb) {
    int32_t const chunk = gNCSettings.sendChunkSize;
    int32_t nSends = 0;
    MgErr err = mgNoErr;
    while (pb->done < pb->requested) {
        int32_t piece = pb->requested - pb->done;
        // A chunk size of 0 or less sets no limit. With 4096, a write of 10000 bytes is offered as
        // 4096, 4096 and 1808 when each piece is taken whole.
        if (chunk > 0 && piece > chunk)
            piece = chunk;
        int32_t n = NCRetryInterrupted([&] {
            // Counted inside the retried call, so sends that were interrupted and repeated show up
            // in the debug line too.
            ++nSends;
            return SendPiece(c, pb, piece);
        });
        // The file ended before the requested count was reached. Without this test the loop would
        // spin, since 0 bytes do not advance done.
        if (n == 0 && pb->file && pb->done >= pb->headCount) {
            err = ncEndOfFileErr;
            break;
        }
        if (n < 0) {
            // Saved at once, because the debug output below may change errno before it is printed.
            int32_t sysErr = errnoGet();
            err = SockToMgErr(sysErr);
            if (err != ncInProgress)
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                    << "NCWriteLow socket (" << DbgFmtNetObject(c->fd) << ") returned err=" << err
                    << " [syserr = " << sysErr << "]... nSends=" << nSends << "; done=" << pb->done
                    << "; req=" << pb->requested;
            break;
        }
        pb->done += n;
    }
    if (err == ncInProgress && pb->timeout == 0)
        err = ncTimeOutErr;
    return err;
}

// ---- processing of ready connections

void FinishConnect(NConnInfo* c) {
    NCParamBlock* pb = c->pbWrite;
    MgErr err = mgNoErr;
    // The time-out counts only when the socket has reported nothing. If both arrived before this
    // pass, the socket's own answer decides.
    if ((c->ready & kNCWriteTimedOut) && !(c->ready & (kNCWritable | kNCExceptional))) {
        err = ncTimeOutErr;
    } else {
        int32_t sockErr = 0;
        // A non-blocking connect leaves its result in the socket's error option: 0 means
        // connected, and any other value is the errno the connect would have given.
        if (PlatformSocketGetOption(c->fd, PlatformSockOption::kError, &sockErr) < 0) {
            int32_t e = errnoGet();
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "FinishConnect: getsockopt failed, errno = " << e;
            err = SockToMgErr(e);
        } else if (sockErr) {
            err = SockToMgErr(sockErr);
            if (!(c->quietRefusal && err == ncConnRefusedErr))
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                    << "FinishConnect: error on socket, errno = " << sockErr;
        }
    }
    c->ready &= static_cast<uint16_t>(~(kNCWritable | kNCExceptional | kNCWriteTimedOut));
    c->state &= static_cast<uint16_t>(~kNCConnecting);
    // Emptied before the close below. NCCloseLocked would otherwise find the block still in its
    // slot and queue a second completion for it.
    c->pbWrite = nullptr;
    NCQueueCallback(pb, kNCEvtConnect, err);
    if (err)
        NCCloseLocked(c);
}

// Keeps a failed accept until someone asks: ServeListener hands it to an armed wait,
// NCWaitOnListen to the next caller. The flag and the code are set and cleared together, and a
// later failure replaces an earlier one.
void StoreAcceptError(NConnInfo* listener, NCParamBlock* pb, MgErr err) {
    listener->ready |= kNCExceptional;
    pb->acceptErr = err;
}

// Accepts one connection into the listener's queue: 0, 55 when there was
// none, else the error stored.
MgErr AcceptConn(NConnInfo* l, NCParamBlock* pb) {
    uint32_t ip = 0;
    uint16_t port = 0;
    int32_t fd = NCRetryInterrupted([&] { return PlatformSocketAcceptNonBlocking(l->fd, &ip, &port); });
    if (fd < 0) {
        MgErr err = LastSockErr();
        // A connection reset before it was accepted leaves nothing to accept.
        if (err == ncInProgress)
            return err;
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCAcceptConn: accept failed, err=" << err;
        StoreAcceptError(l, pb, err);
        return err;
    }
    NConnInfo* nc = nullptr;
    // The new connection takes over the listener's choice of callback thread.
    MgErr err = NCNewConnection(kNCKindTCP, l->ioThread, &nc);
    if (err) {
        // No record holds the descriptor yet, so it is closed by hand. Once nc->fd is set,
        // NCCloseLocked does it, as in the failure path further down.
        PlatformSocketClose(fd);
        StoreAcceptError(l, pb, err);
        return err;
    }
    nc->fd = fd;
    // Registered with the monitor when something first waits on it (NCWatch):
    // a request answered at once costs the monitor nothing.
    SetBufferSizes(fd);
    auto* a = new (std::nothrow) NCAccepted;
    if (!a) {
        NCCloseLocked(nc);
        StoreAcceptError(l, pb, mFullErr);
        return mFullErr;
    }
    // The cookie is stored, not the pointer, so an entry whose connection has been closed
    // meanwhile is simply not found when it is looked up.
    a->conn = nc->cookie;
    a->remote.kind = kNCAddrInternet;
    a->remote.ip = ip;
    a->remote.port = port;
    // Walks to the end of the list so that waiters get the connections in the order they were
    // accepted.
    NCAccepted** tail = &pb->accepted;
    while (*tail)
        tail = &(*tail)->next;
    *tail = a;
    return mgNoErr;
}

// Accepts that fail for want of descriptors or memory would fail again at
// once, the connection still waiting.
bool AcceptsExhausted(MgErr err) {
    return err == ncTooManyFilesErr || err == ncSysOutOfMem || err == mFullErr;
}

// Watches the listener again after a pause; at once when no timer can be had.
void PauseAccepts(NConnInfo* l) {
    // Each pause in a row doubles the last one up to the longest; ServeListener sets acceptPauseMs
    // back to 0 after a successful accept. Were the longest 1000 ms, 300 would become 600 and 600
    // would become 1000. Comparing with half the limit keeps the doubled value from going past it.
    int32_t const last = l->acceptPauseMs;
    l->acceptPauseMs = last <= 0 ? kNCAcceptPauseFirstMs
                                 : (last >= kNCAcceptPauseLongestMs / 2 ? kNCAcceptPauseLongestMs : 2 * last);
    // The block is made once and reused for later pauses; NCCloseLocked frees it with the
    // listener.
    bool ready = l->pbPause ? NCPrepareTimeout(l->pbPause, l->acceptPauseMs, kNCAcceptsResume)
                            : (l->pbPause = NCNewParamBlock(l, l->acceptPauseMs, kNCAcceptsResume)) != nullptr;
    if (!ready) {
        NCNotify(l, kNotifyWatchRead);
        return;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "NCAcceptConn: accepting again in " << l->acceptPauseMs << " ms";
    NCArmTimeout(l->pbPause);
}

// Completes the listener's wait; the completion gets a block of its own so
// that the listener keeps its block.
void CompleteWait(NConnInfo* l, NCParamBlock* pb, MgErr err) {
    // On failure nothing in pb has been changed yet: an accepted connection stays in the queue and
    // proc stays set.
    NCParamBlock* nb = NCNewParamBlock(l, -1, 0);
    if (!nb) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "unable to allock newpb in QueueCallback";
        return;
    }
    nb->proc = pb->proc;
    nb->arg = pb->arg;
    // Success presupposes a queued connection, which ServeListener has checked, as the head of the
    // list is used without a test.
    if (!err) {
        NCAccepted* a = pb->accepted;
        pb->accepted = a->next;
        nb->newConn = a->conn;
        nb->remote = a->remote;
        delete a;
    }
    NCDisarmTimeout(pb);
    // A null proc marks the listener as having no wait armed. While it is set, NCWaitOnListen
    // refuses another wait with ncAddrInUseErr.
    pb->proc = nullptr;
    pb->arg = 0;
    NCQueueCallback(nb, kNCEvtAccept, err);
}

void ServeListener(NConnInfo* l) {
    NCParamBlock* pb = l->pbRead;
    bool readable = (l->ready & kNCReadable) != 0;
    bool timedOut = (l->ready & kNCReadTimedOut) != 0;
    // kNCExceptional is left set on purpose: it stands for a stored accept error that nobody may
    // have asked for yet.
    l->ready &= static_cast<uint16_t>(~(kNCReadable | kNCReadTimedOut));
    if (!pb)
        return;
    if (readable) {
        // For an armed wait the connections already waiting are taken
        // together, so that the listener is watched again once for them all;
        // with none armed, one a pass.
        MgErr accepted = AcceptConn(l, pb);
        // taken counts the connections accepted so far. With a wait armed and three connections
        // waiting, three accepts succeed, the fourth returns ncInProgress and the loop ends. The
        // bound keeps a flood of connections from holding the lock without end.
        for (int32_t taken = 1; accepted == mgNoErr; ++taken) {
            l->acceptPauseMs = 0;
            if (!pb->proc || taken == kNCAcceptsAtOnce)
                break;
            accepted = AcceptConn(l, pb);
        }
        // Watching again at once after such a failure would report the same waiting connection
        // over and over. In the other cases a new request is needed, because a watch fires once.
        if (AcceptsExhausted(accepted))
            PauseAccepts(l);
        else
            NCNotify(l, kNotifyWatchRead);
    }
    // Without an armed wait, the accepted connections and any stored error stay in the block for
    // the next NCWaitOnListen.
    if (!pb->proc)
        return;
    // One wait gets one completion, so the order is a choice: a connection comes before a stored
    // error, and that before the time-out. Connections left over serve later waits.
    if (pb->accepted) {
        CompleteWait(l, pb, mgNoErr);
    } else if (l->ready & kNCExceptional) {
        l->ready &= static_cast<uint16_t>(~kNCExceptional);
        MgErr err = pb->acceptErr;
        pb->acceptErr = mgNoErr;
        CompleteWait(l, pb, err);
    } else if (timedOut) {
        CompleteWait(l, pb, ncTimeOutErr);
    }
}

void ContinueRead(NConnInfo* c) {
    NCParamBlock* pb = c->pbRead;
    // Remembered before the flags are cleared. The read is still tried after a time-out, so data
    // that arrived just in time completes it normally.
    bool timedOut = (c->ready & kNCReadTimedOut) != 0;
    c->ready &= static_cast<uint16_t>(~(kNCReadable | kNCReadTimedOut));
    bool datagram = c->kind == kNCKindUDP;
    MgErr err = datagram ? NCReadFromLow(c, pb) : NCReadLow(c, pb);
    if (err == ncInProgress) {
        if (!timedOut) {
            // The watch that led here is used up, so it is asked for again. The block keeps its
            // slot and its progress.
            NCWatch(c, kNotifyWatchRead);
            return;
        }
        // Withdraws the watch still standing, because this read ends now without its data.
        NCWatch(c, kNotifyIgnoreRead);
        err = datagram ? ncTimeOutErr : ReadTimedOut(c, pb);
    }
    // The direction is free again before the completion is queued, so the callback may start the
    // next read, and a close below finds no block to complete twice.
    c->state &= static_cast<uint16_t>(~kNCReading);
    c->pbRead = nullptr;
    NCQueueCallback(pb, datagram ? kNCEvtDatagram : kNCEvtRead, err);
    // The unread data could not take back what the read gave up.
    if (err == mFullErr)
        NCCloseLocked(c);
}

// Mirrors ContinueRead, except that nothing can be taken back: bytes already sent stay counted in
// pb->done when the write times out.
void ContinueWrite(NConnInfo* c) {
    NCParamBlock* pb = c->pbWrite;
    bool timedOut = (c->ready & kNCWriteTimedOut) != 0;
    c->ready &= static_cast<uint16_t>(~(kNCWritable | kNCWriteTimedOut));
    MgErr err = NCWriteLow(c, pb);
    if (err == ncInProgress) {
        if (!timedOut) {
            NCWatch(c, kNotifyWatchWrite);
            return;
        }
        NCWatch(c, kNotifyIgnoreWrite);
        err = ncTimeOutErr;
    }
    c->state &= static_cast<uint16_t>(~kNCWriting);
    c->pbWrite = nullptr;
    NCQueueCallback(pb, kNCEvtWrite, err);
}

// Queues c for the user-interface thread's next pass (under gNCRights).
void QueueReady(NConnInfo* c) {
    // The flag keeps a connection from being listed twice. Once gNCProcessAll is set, the next
    // pass covers every connection anyway.
    if (c->queued || gNCProcessAll)
        return;
    try {
        gNCReady.push_back(c->cookie);
        // Set after the push, so a push that threw leaves the connection unmarked and the fallback
        // below takes over.
        c->queued = true;
    } catch (std::bad_alloc const&) {
        gNCProcessAll = true;
    }
}

void ProcessAllConns() {
    CookieArray cookies;
    MgErr err = gNCJar.GetCookies(cookies);
    // A failed listing is just logged; the loop then goes over whatever the array holds.
    if (err)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "NCPollHandler: MCGetCookieList returned error " << err << ".";
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        if (NConnInfo* c = NCFindConn(cookies[i]))
            NCProcessConn(c);
    }
}

// The connections queued, each processed once; a connection closed since
// is no longer found.
void ProcessReadyConns() {
    // The vector cannot grow during this loop: QueueReady is called only from NetLoopEvent, under
    // the same lock.
    for (MagicCookie_t cookie : gNCReady) {
        if (NConnInfo* c = NCFindConn(cookie)) {
            // Cleared before processing, so that the connection's next event can queue it again.
            c->queued = false;
            NCProcessConn(c);
        }
    }
    gNCReady.clear();
}

void NCPollHandler(uintptr_t) {
    // The handler is armed again before the queue is read. An occurrence set during this pass then
    // leads to another one instead of being missed.
    OnOccurrence(gPollHdlr, 1);
    {
        NCRightsLock lock;
        // NCUninit disposes of the jar, and a pass that comes after that has nothing to look up.
        if (gNCJar.IsValid()) {
            ProcessReadyConns();
            if (gNCProcessAll) {
                gNCProcessAll = false;
                ProcessAllConns();
            }
        }
    }
    // Runs after the lock is released, so other threads are not kept out of the layer for as long
    // as a callback takes.
    NCRunCallbacks(false);
}

// The shared body of the argument-less entry points at the end: it logs which one was called and
// refuses.
MgErr Refuse(char const* text) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << text;
    return mgNotSupported;
}

// ---- blocking forms

struct BlockingStatus {
    // Doubles as the completion flag: ncInProgress means still waiting, any other value is the
    // result. Atomic because the completion may run on another thread than the waiter.
    std::atomic<MgErr> status{ncInProgress};
    // Needs no atomic of its own: it is written before status is stored and read after the waiter
    // has seen the new status.
    int32_t done = 0;
};

int32_t FinishBlocking(NCEvt* evt, char const* illegalText) {
    // Points into the stack frame of the blocking call, which has to stay alive until status
    // leaves ncInProgress.
    auto* s = reinterpret_cast<BlockingStatus*>(evt->arg);
    if (s->status.load() != ncInProgress) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << illegalText;
        return mgArgErr;
    }
    if (evt->what == kNCEvtRead || evt->what == kNCEvtWrite)
        s->done = evt->u.io.done;
    // Last: the waiter may return at once.
    s->status.store(evt->result);
    return mgNoErr;
}

int32_t NCBlockingCallback(NCEvt* evt, MagicCookie_t) {
    return FinishBlocking(evt, "NCBlockingCallback callback illegally called.  Status variable not ncInProgress.");
}

int32_t NCBlockingReadCallback(NCEvt* evt, MagicCookie_t) {
    return FinishBlocking(evt,
                          "NCBlockingReadCallback callback illegally called.  Status variable not ncInProgress.");
}

// Waits while the operation is in progress, running the thread's own occurrence handlers.
MgErr WaitBlocking(BlockingStatus& s) {
    MgErr err;
    while ((err = s.status.load()) == ncInProgress) {
        uint32_t now = MilliSecs();
        // With the clock at 1000 and the interval at 5 the thread sleeps until 1005. The unsigned
        // sum wraps around just as the millisecond counter does.
        ThSleepUntil(now + static_cast<uint32_t>(gNCBlockingSocketPollInterval), now);
        // Without this, a wait on the thread that runs NCPollHandler would block the very handler
        // that delivers its completion.
        OccurProcessCurrentGroup();
    }
    return err;
}

// What sets a connection's reads apart from its writes.
struct NCDirection {
    uint16_t busy;        // kNCReading or kNCWriting
    uint16_t readyBits;   // the ready and timed-out flags a new transfer clears
    uint16_t timedOut;    // the param block's time-out event
    // Which member of NConnInfo holds the block in progress, so that shared code can reach it as
    // c->*slot.
    NCParamBlock* NConnInfo::*slot;
    MgErr (*low)(NConnInfo*, NCParamBlock*);
    int32_t watch;        // the notification that waits for more
};

// The two constants let NCFindStream and NCStartTransfer serve both directions. Each direction has
// its own busy flag and slot, so one read and one write can be in progress on a connection
// together.
constexpr NCDirection kNCReadDir{kNCReading, kNCReadable | kNCReadTimedOut, kNCReadTimedOut,
                                 &NConnInfo::pbRead, NCReadLow, kNotifyWatchRead};
constexpr NCDirection kNCWriteDir{kNCWriting, kNCWritable | kNCWriteTimedOut, kNCWriteTimedOut,
                                  &NConnInfo::pbWrite, NCWriteLow, kNotifyWatchWrite};

// The TCP connection a read or write goes to, when that direction is free.
MgErr NCFindStream(MagicCookie_t conn, NCDirection const& d, NConnInfo** out) {
    NConnInfo* c = NCFindConn(conn);
    if (!c || c->kind != kNCKindTCP)
        return mgArgErr;
    if (c->closing || c->fd < 0)
        return ncConnClosedErr;
    if (c->state & kNCListening)
        return mgArgErr;
    // A second transfer in the same direction is refused, not queued. While the connect is still
    // pending, both directions count as busy.
    if (c->state & (d.busy | kNCConnecting))
        return ncBusyErr;
    *out = c;
    return mgNoErr;
}

// Runs as much of pb's transfer as goes at once. When it is over, *count is what was done and
// pb is freed; otherwise the I/O thread carries it on and ncInProgress is returned.
MgErr NCStartTransfer(NConnInfo* c, NCDirection const& d, NCParamBlock* pb, int32_t* count) {
    c->state |= d.busy;
    c->*d.slot = pb;
    // Flags left from earlier events are dropped without loss, since the transfer is tried on the
    // socket right away.
    c->ready &= static_cast<uint16_t>(~d.readyBits);
    MgErr const err = d.low(c, pb);
    // Over at once: the caller gets the result and count directly, and the completion procedure is
    // not called. The count is copied out before the block is freed.
    if (err != ncInProgress) {
        *count = pb->done;
        c->state &= static_cast<uint16_t>(~d.busy);
        c->*d.slot = nullptr;
        NCFreeParamBlock(pb);
        return err;
    }
    // From here the block stays in its slot and still points to the caller's buffer, which must
    // remain valid until the completion. *count stays 0; the final count comes with the event.
    NCWatch(c, d.watch);
    NCArmTimeout(pb);
    return ncInProgress;
}

}  // namespace

// Tells errors of a single accept from those that end the listener. ncConnClosedErr is what a
// pending wait gets when its listener is closed, and mgArgErr what NCWaitOnListen returns once the
// cookie is no longer found.
bool NCListenerSurvives(MgErr err) {
    return err != ncConnClosedErr && err != mgArgErr;
}

// Descriptor 18 prints as 0x00000012.
DebugStream& DbgFmtNetObject::ToDebugStream(DebugStream& s) const {
    return s << "0x" << DbgFmtNum(static_cast<uint32_t>(m_fd), "%08x");
}

int32_t NCFamily(NetAddr const* addr) {
    if (addr && addr->kind == kNCAddrInternet)
        return kPlatformAfInet;
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "unkown protocol family";
    return kPlatformAfUnspec;
}

MgErr NCNewNetObject(NConnInfo* c, int32_t family) {
    // Stays -1 until every step has worked. On failure the descriptor is closed here, and a later
    // NCCloseLocked does not close the same number again.
    c->fd = -1;
    int32_t fd = PlatformSocketCreate(family, c->kind == kNCKindTCP ? kPlatformSockStream : kPlatformSockDatagram);
    if (fd < 0)
        return LastSockErr();
    if (gNCSettings.setReuseAddr && PlatformSocketSetOption(fd, PlatformSockOption::kReuseAddr, 1) < 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "SetSockOpt(SOL_SOCKET, SO_REUSEADDR) failed with " << errnoGet();
    // Everything else depends on this: sockets are read and written with gNCRights held, so a call
    // that blocked would stop all other connections as well.
    if (PlatformSocketSetNonBlocking(fd, 1) < 0) {
        MgErr err = LastSockErr();
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NewNetObject: SetNonBlock failed: err=" << err;
        PlatformSocketClose(fd);
        return err;
    }
    SetBufferSizes(fd);
    c->fd = fd;
    NCNotify(c, kNotifyStart);
    // Records that the monitor knows the connection, which obliges NCCloseLocked to send
    // kNotifyStop.
    c->watched = 1;
    return mgNoErr;
}

// Ends a connection with gNCRights held: operations still pending complete with ncConnClosedErr,
// queued here and run later by NCRunCallbacks. The record is given up at the end, so callers must
// not go on using c as this connection.
MgErr NCCloseLocked(NConnInfo* c) {
    c->closing = 1;
    MgErr err = mgNoErr;
    // The stop request goes out before the descriptor is closed, since the system may hand the
    // same number to the next socket opened.
    if (c->watched) {
        NCNotify(c, kNotifyStop);
        c->watched = 0;
    }
    if (c->fd >= 0) {
        if (PlatformSocketClose(c->fd) < 0)
            err = LastSockErr();
        c->fd = -1;
    }
    if (NCParamBlock* pb = c->pbRead) {
        c->pbRead = nullptr;
        int32_t what = kNCEvtRead;
        if (c->state & kNCListening) {
            what = kNCEvtAccept;
            // Connections accepted but not yet taken by a waiter are known to nobody else, so they
            // are closed along with the listener. Each is unlinked before the nested close.
            while (NCAccepted* a = pb->accepted) {
                pb->accepted = a->next;
                if (NConnInfo* accepted = NCFindConn(a->conn))
                    NCCloseLocked(accepted);
                delete a;
            }
        } else if (c->kind == kNCKindUDP) {
            what = kNCEvtDatagram;
        }
        // A block with a procedure has someone waiting and goes to the callback queue. One
        // without, such as that of a listener with no wait armed, is just freed.
        if (pb->proc)
            NCQueueCallback(pb, what, ncConnClosedErr);
        else
            NCFreeParamBlock(pb);
    }
    if (NCParamBlock* pb = c->pbPause) {
        c->pbPause = nullptr;
        // Disarmed before it is freed, so that no timer is left running for a freed block.
        NCDisarmTimeout(pb);
        NCFreeParamBlock(pb);
    }
    if (NCParamBlock* pb = c->pbWrite) {
        c->pbWrite = nullptr;
        if (pb->proc)
            NCQueueCallback(pb, (c->state & kNCConnecting) ? kNCEvtConnect : kNCEvtWrite, ncConnClosedErr);
        else
            NCFreeParamBlock(pb);
    }
    NCReleaseConnection(c);
    return err;
}

// Decides by the connection's state which waiting operation its ready flags concern; called with
// gNCRights held from socket events, time-outs and the poll pass. Flags that nothing waits for
// stay set, and a new transfer clears those of its own direction.
void NCProcessConn(NConnInfo* c) {
    if (c->closing)
        return;
    if (c->state & kNCConnecting) {
        if (c->ready & (kNCWritable | kNCExceptional | kNCWriteTimedOut))
            FinishConnect(c);
        return;
    }
    if (c->state & kNCListening) {
        // The pause after exhausted accepts is over. The listener is only watched again here; the
        // connection still waiting then shows up as a fresh event.
        if (c->ready & kNCAcceptsResume) {
            c->ready &= static_cast<uint16_t>(~kNCAcceptsResume);
            NCNotify(c, kNotifyWatchRead);
        }
        if (c->ready & (kNCReadable | kNCReadTimedOut))
            ServeListener(c);
        return;
    }
    // Kept because ContinueRead may give up the record; comparing it afterwards shows whether c
    // still stands for the same connection.
    MagicCookie_t cookie = c->cookie;
    if ((c->state & kNCReading) && (c->ready & (kNCReadable | kNCReadTimedOut)))
        ContinueRead(c);
    // The read may have closed the connection.
    if (c->cookie == cookie && (c->state & kNCWriting) && (c->ready & (kNCWritable | kNCWriteTimedOut)))
        ContinueWrite(c);
}

namespace {

// A read waiting for its bytes takes them on the monitor thread (its
// completion still runs on the user-interface thread) and watches for what
// follows, so that the next read finds its watch in place and the monitor
// needs no wake-up between one message and the next.
void ReadOnMonitor(NConnInfo* c) {
    // Connects, listeners and writes are left to the user-interface pass, as is readiness with no
    // read pending.
    if (c->closing || (c->state & (kNCConnecting | kNCListening)) || !(c->state & kNCReading) ||
        !(c->ready & kNCReadable))
        return;
    MagicCookie_t const cookie = c->cookie;
    // This clears kNCReadable, so the pass that is queued next does not try the same read again;
    // it finds the completion ready to run.
    ContinueRead(c);
    // The read may have closed the connection, or wait for more.
    if (c->cookie == cookie && !(c->state & kNCReading))
        NCWatch(c, kNotifyWatchRead);
}

}  // namespace

void NetLoopEvent(uintptr_t arg, int32_t events) {
    // The monitor is given a cookie as its argument, so an event that arrives after the connection
    // was closed finds nothing and is dropped.
    auto cookie = static_cast<MagicCookie_t>(arg);
    bool ioThread = false;
    {
        NCRightsLock lock;
        NConnInfo* c = NCFindConn(cookie);
        if (!c) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "NetLoopEvent: nc=" << DbgFmtCookie(cookie) << ", no ncp, events="
                << ((events & kNotifyRead) ? "R" : "r") << ((events & kNotifyWrite) ? "W" : "w")
                << ((events & kNotifyException) ? "E" : "e");
            return;
        }
        if (events & kNotifyRead)
            c->ready |= kNCReadable;
        if (events & kNotifyWrite)
            c->ready |= kNCWritable;
        if (events & kNotifyException)
            c->ready |= kNCExceptional;
        // Copied while the lock is held, because the record may be gone by the time the thread for
        // the callbacks is chosen below.
        ioThread = c->ioThread != 0;
        if (ioThread) {
            NCProcessConn(c);
        } else {
            ReadOnMonitor(c);
            // A read that closed the connection leaves nothing to queue.
            if (c->cookie == cookie)
                QueueReady(c);
        }
    }
    if (ioThread)
        NCRunCallbacks(true);
    else
        NCWakeUserInterface();
}

void NCPBOccHandler(uintptr_t blockCookie) {
    bool ioOnly = false;
    {
        NCRightsLock lock;
        NCParamBlock* pb = nullptr;
        // The timer carries the block's cookie. One that fires late, after its block was freed or
        // given a fresh cookie, finds nothing and does nothing.
        if (gNCParamJar.GetCookieInfo(static_cast<MagicCookie_t>(blockCookie), &pb) != mgNoErr || !pb)
            return;
        pb->tmoArmed = 0;
        // Read before NCProcessConn, which may complete the operation and give up the block.
        ioOnly = pb->ioThread != 0;
        if (NConnInfo* c = pb->conn) {
            // The time-out is just another ready flag. The Continue and Finish functions weigh it
            // against data or a connect that came in the meantime.
            c->ready |= pb->timeoutEvent;
            NCProcessConn(c);
        }
    }
    NCRunCallbacks(ioOnly);
}

void NCWakeUserInterface() { Occur(gPoll); }

extern "C" {

// Makes just what is missing, so calling it again is harmless. A failure to get the occurrence or
// its handler is logged here and turns into mFullErr in NCInit.
void NCPreInit(void) {
    struct Lock {
        ThMutex* mutex;
        char const* name;
    };
    for (Lock const& l : {Lock{&gNCRights, "gNCRights"}, Lock{&gNCPBListRights, "gNCPBListRights"},
                          Lock{&gNCCBListRights, "gNCCBListRights"}}) {
        if (!*l.mutex)
            ThMutexCreate(l.mutex, l.name);
    }
    if (!gPoll) {
        gPoll = AllocOccur();
        if (!gPoll)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCInit: Couldn't alloc gPoll occurrence";
    }
    if (gPoll && !gPollHdlr) {
        gPollHdlr = AllocOccurHdlr(gPoll, NCPollHandler, 0);
        if (!gPollHdlr)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCInit: Couldn't alloc gPoll oHdlr";
        else
            OnOccurrence(gPollHdlr, 1);
    }
}

MgErr NCInit(void) {
    // The usual case, a layer already started, is settled without taking the lock.
    int32_t state = gNCInited.load(std::memory_order_acquire);
    if (state == 1)
        return mgNoErr;
    // A failed start is remembered: later calls return the same error without trying again until
    // NCUninit resets the state.
    if (state < 0)
        return gNCInitErr;
    ThMutexLock lock(gNCRights);
    // Looked at again under the lock, since another thread may have finished the start while this
    // one waited for it.
    if (gNCInited.load() == 0) {
        MgErr err = mgNoErr;
        if (!gPoll || !gPollHdlr) {
            err = mFullErr;
        } else {
            ReadSettings();
            if (!gNCJar.IsValid() && gNCJar.Create() != mgNoErr) {
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCInit: Couldn't alloc new cookie jar";
                err = mFullErr;
            } else if (!gNCParamJar.IsValid() && gNCParamJar.Create() != mgNoErr) {
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCInit: Couldn't alloc new param cookie jar";
                err = mFullErr;
            } else {
                // Comes last, because the monitor's callbacks look up cookies in the jars and so
                // need them to exist.
                err = InitNotify();
            }
        }
        gNCInitErr = err;
        gNCInited.store(err ? -1 : 1, std::memory_order_release);
    }
    return gNCInited.load() == 1 ? mgNoErr : gNCInitErr;
}

void NCUninit(void) {
    if (gNCInited.load() == 1) {
        {
            NCRightsLock lock;
            CookieArray cookies;
            gNCJar.GetCookies(cookies);
            for (int32_t i = 0; i < cookies.Size(); ++i) {
                // Looked up one by one, as closing a listener also closes its untaken connections,
                // whose cookies may come later in this list.
                if (NConnInfo* c = NCFindConn(cookies[i]))
                    NCCloseLocked(c);
            }
        }
        // Delivers the ncConnClosedErr completions queued by the closes while the jars and pools
        // still exist.
        NCRunCallbacks(false);
    }
    // Called without gNCRights: the monitor's callback takes that lock, so holding it here would
    // keep the thread from ending until the wait runs out.
    bool stopped = ShutdownNotify();
    {
        ThMutexLock lock(gNCRights);
        gNCReady.clear();
        gNCProcessAll = false;
        gNCJar.Dispose();
        gNCParamJar.Dispose();
        gNCInitErr = mgNoErr;
        // Lets NCInit start the layer again. After a complete shutdown NCPreInit is needed first,
        // as the occurrence and the locks are gone too.
        gNCInited.store(0);
    }
    if (!stopped) {
        // The monitor thread may still come back into the layer: its locks,
        // pools and poll occurrence stay for it.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "NCUninit: the socket monitor did not stop; the layer's records stay allocated";
        return;
    }
    NCFreePools();
    // The handler goes before the occurrence it is attached to.
    if (gPollHdlr)
        DeallocOccurHdlr(gPollHdlr);
    if (gPoll)
        DeallocOccur(gPoll);
    gPollHdlr = 0;
    gPoll = 0;
    for (ThMutex* m : {&gNCCBListRights, &gNCPBListRights, &gNCRights}) {
        ThMutexDestroy(*m);
        *m = nullptr;
    }
}

void NCListenParamsInit(NetAddr* params, uint16_t port) {
    if (!params)
        return;
    std::memset(params, 0, sizeof *params);
    params->kind = kNCAddrInternet;
    // Address 0 stands for all local interfaces. A port of 0 lets the system pick one, which
    // NCCreateListener2 can report back.
    params->ip = 0;
    params->port = port;
}

MgErr NCCreateListener2(NetAddr const* params, MagicCookie_t* listener, int32_t ioThread, uint16_t* port) {
    if (listener)
        *listener = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!params || !listener)
        return mgArgErr;
    {
        NCRightsLock lock;
        NConnInfo* c = nullptr;
        err = NCNewConnection(kNCKindTCP, ioThread, &c);
        if (err)
            return err;
        NCParamBlock* pb = NCNewParamBlock(c, -1, 0);
        if (!pb) {
            err = mFullErr;
        } else {
            // This block belongs to the listener for its whole life: it holds the accepted
            // connections, a stored accept error and the one armed wait.
            c->pbRead = pb;
            err = NCNewNetObject(c, NCFamily(params));
        }
        // A listener asks for address reuse even when the setting is off, since a port with
        // connections still in TIME_WAIT could otherwise not be bound again after a restart.
        if (!err && !gNCSettings.setReuseAddr && PlatformSocketSetOption(c->fd, PlatformSockOption::kReuseAddr, 1) < 0)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "NCCreateListener2: SO_REUSEADDR failed with " << errnoGet();
        // Each step runs only if those before it worked, so a single NCCloseLocked below undoes
        // whatever had been set up.
        if (!err && PlatformSocketBind(c->fd, params->ip, params->port) < 0) {
            err = LastSockErr();
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "NCCreateListener2: cannot bind port " << params->port << ", err=" << err;
        }
        if (!err && port && PlatformSocketGetName(c->fd, nullptr, port) < 0)
            err = LastSockErr();
        if (!err && NCRetryInterrupted([&] { return PlatformSocketListen(c->fd, gNCSettings.listenBacklog); }) < 0)
            err = LastSockErr();
        if (err) {
            NCCloseLocked(c);
        } else {
            c->state = kNCListening;
            // Watching starts before anyone waits, so connections can already be queued when
            // NCWaitOnListen is first called.
            NCNotify(c, kNotifyWatchRead);
            *listener = c->cookie;
        }
    }
    NCRunCallbacks(ioThread != 0);
    return err;
}

// Returns mgNoErr with a connection already queued, in which case proc is not called, or
// ncInProgress, after which proc gets the outcome. newConn and remoteAddr are filled only in the
// first case; otherwise the event carries them.
MgErr NCWaitOnListen(MagicCookie_t listener, int32_t timeout, NCCompletionProc proc, uintptr_t arg,
                     MagicCookie_t* newConn, NetAddr* remoteAddr) {
    if (newConn)
        *newConn = 0;
    if (remoteAddr)
        std::memset(remoteAddr, 0, sizeof *remoteAddr);
    MgErr err = NCInit();
    if (err)
        return err;
    if (timeout < -1 || !proc)
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(listener);
    if (!c || c->kind != kNCKindTCP || !(c->state & kNCListening))
        return mgArgErr;
    NCParamBlock* pb = c->pbRead;
    if (!pb) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "no ncp->pbRead in NCWaitOnListen";
        return mgArgErr;
    }
    if (pb->proc)
        return ncAddrInUseErr;
    if (NCAccepted* a = pb->accepted) {
        pb->accepted = a->next;
        if (newConn)
            *newConn = a->conn;
        if (remoteAddr)
            *remoteAddr = a->remote;
        delete a;
        return mgNoErr;
    }
    // A stored accept error is reported once and then cleared, and only after all queued
    // connections have been handed out.
    if (c->ready & kNCExceptional) {
        c->ready &= static_cast<uint16_t>(~kNCExceptional);
        err = pb->acceptErr;
        pb->acceptErr = mgNoErr;
        if (!err)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "error indicator on but unknown error";
        return err;
    }
    if (timeout == 0)
        return ncTimeOutErr;
    // A fresh cookie, so that a time-out armed for an earlier wait cannot end this one.
    gNCParamJar.DisposeCookie(pb->cookie);
    pb->cookie = gNCParamJar.NewCookie(pb);
    // Fails before proc is set, so the listener is left with no wait armed and can be asked again.
    if (!pb->cookie || !NCPrepareTimeout(pb, timeout, kNCReadTimedOut))
        return mFullErr;
    pb->proc = proc;
    pb->arg = arg;
    NCArmTimeout(pb);
    return ncInProgress;
}

MgErr NCWaitOnListenPastAcceptErrors(MagicCookie_t listener, int32_t timeout, NCCompletionProc proc, uintptr_t arg,
                                     MagicCookie_t* newConn, NetAddr* remoteAddr) {
    MgErr err = mgNoErr;
    // The number of tries is limited so that an error that keeps coming back reaches the caller.
    // Errors handed to proc later are not skipped here.
    for (int32_t i = 0; i < kNCAcceptErrorsInARow; ++i) {
        err = NCWaitOnListen(listener, timeout, proc, arg, newConn, remoteAddr);
        if (err == mgNoErr || err == ncInProgress || err == ncTimeOutErr || err == ncAddrInUseErr ||
            !NCListenerSurvives(err))
            return err;
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "NCWaitOnListen: an accept failed with err=" << err << "; the listener waits on";
    }
    return err;
}

}  // extern "C"

namespace {

// NCConnect2; with quietRefusal a refused connection is the caller's to report.
MgErr ConnectLow(NetAddr const* localAddr, NetAddr const* remoteAddr, NCCompletionProc proc, uintptr_t arg,
                 int32_t timeout, MagicCookie_t* conn, uint16_t* localPort, int32_t ioThread, bool quietRefusal) {
    // With a remote address this makes a TCP connection, without one a UDP socket bound to the
    // local address. *conn stays 0 unless the result is mgNoErr or ncInProgress.
    if (conn)
        *conn = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (timeout < -1 || !conn || (!localAddr && !remoteAddr))
        return mgArgErr;
    int16_t kind = remoteAddr ? kNCKindTCP : kNCKindUDP;
    NCRightsLock lock;
    NConnInfo* c = nullptr;
    err = NCNewConnection(kind, ioThread, &c);
    if (err)
        return err;
    NCParamBlock* pb = NCNewParamBlock(c, timeout, kNCWriteTimedOut);
    if (!pb) {
        NCCloseLocked(c);
        return mFullErr;
    }
    // Put in its slot before the first step that can fail, so NCCloseLocked frees it. proc is
    // still null at that point, so an immediate failure is returned to the caller and not reported
    // a second time through a callback.
    c->pbWrite = pb;
    err = NCNewNetObject(c, NCFamily(remoteAddr ? remoteAddr : localAddr));
    c->state = kNCConnecting;
    c->quietRefusal = quietRefusal;
    // A TCP connection is bound only when the caller names a local port; otherwise the system
    // picks one during the connect. A UDP socket is bound in any case, with port 0 leaving the
    // choice to the system.
    if (!err && ((localAddr && localAddr->port) || kind == kNCKindUDP)) {
        uint32_t ip = kind == kNCKindUDP && localAddr ? localAddr->ip : 0;
        uint16_t port = localAddr ? localAddr->port : 0;
        if (PlatformSocketBind(c->fd, ip, port) < 0)
            err = LastSockErr();
    }
    if (!err && kind == kNCKindTCP) {
        if (NCRetryInterrupted([&] { return PlatformSocketConnect(c->fd, remoteAddr->ip, remoteAddr->port); }) < 0)
            err = LastSockErr();
        if (err && err != ncInProgress && !(quietRefusal && err == ncConnRefusedErr))
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCConnectLow: connect returned err =" << err;
    } else if (!err) {
        // Without this option the system refuses datagrams sent to a broadcast address.
        PlatformSocketSetOption(c->fd, PlatformSockOption::kBroadcast, 1);
    }
    // A time-out of 0 allows no waiting: a connect that did not finish at once fails, and its
    // socket is closed below.
    if (err == ncInProgress && timeout == 0)
        err = ncTimeOutErr;
    if ((!err || err == ncInProgress) && localPort && PlatformSocketGetName(c->fd, nullptr, localPort) < 0)
        err = LastSockErr();
    if (err == ncInProgress) {
        pb->proc = proc;
        pb->arg = arg;
        // The end of a non-blocking connect shows as the socket becoming writable, after which
        // FinishConnect reads the result.
        NCNotify(c, kNotifyWatchWrite);
        NCArmTimeout(pb);
        *conn = c->cookie;
    } else if (!err) {
        // Nothing is pending: the connect finished at once or this is a UDP socket. Left at
        // kNCConnecting, the connection would refuse transfers as busy.
        c->state = 0;
        c->pbWrite = nullptr;
        NCFreeParamBlock(pb);
        *conn = c->cookie;
    } else {
        NCCloseLocked(c);
    }
    return err;
}

// The blocking form of ConnectLow.
MgErr BlockingConnect(NetAddr const* localAddr, NetAddr const* remoteAddr, int32_t timeout, MagicCookie_t* conn,
                      bool quietRefusal) {
    BlockingStatus s;
    // The 1 asks for completion on the monitor thread, so the wait does not depend on the
    // user-interface thread. The connection keeps that choice until NCSetCallbackInIOThread
    // changes it.
    MgErr err = ConnectLow(localAddr, remoteAddr, NCBlockingCallback, reinterpret_cast<uintptr_t>(&s), timeout, conn,
                           nullptr, 1, quietRefusal);
    if (err == ncInProgress)
        err = WaitBlocking(s);
    // A connection that failed is closed already.
    if (err && conn)
        *conn = 0;
    return err;
}

}  // namespace

extern "C" {

MgErr NCConnect2(NetAddr const* localAddr, NetAddr const* remoteAddr, NCCompletionProc proc, uintptr_t arg,
                 int32_t timeout, MagicCookie_t* conn, uint16_t* localPort, int32_t ioThread) {
    return ConnectLow(localAddr, remoteAddr, proc, arg, timeout, conn, localPort, ioThread, false);
}

// *count is the wanted size going in and the number of bytes read coming out. Unless ncInProgress
// is returned, the read is over and proc is not called; otherwise *count is 0 and the event brings
// the count.
MgErr NCRead2(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
              uintptr_t arg, int32_t mode) {
    int32_t want = count ? *count : 0;
    if (count)
        *count = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!count || timeout < -1 || mode < kNCReadStandard || mode > kNCReadImmediate || want < 0 ||
        (want > 0 && !buffer))
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = nullptr;
    if (MgErr found = NCFindStream(conn, kNCReadDir, &c))
        return found;
    NCParamBlock* pb = NCNewParamBlock(c, timeout, kNCReadDir.timedOut);
    if (!pb)
        return mFullErr;
    pb->buffer = buffer;
    pb->requested = want;
    pb->mode = mode;
    pb->proc = proc;
    pb->arg = arg;
    return NCStartTransfer(c, kNCReadDir, pb, count);
}

MgErr NCWrite2(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
               uintptr_t arg) {
    int32_t want = count ? *count : 0;
    if (count)
        *count = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!count || timeout < -1 || want < 0 || (want > 0 && !buffer))
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = nullptr;
    if (MgErr found = NCFindStream(conn, kNCWriteDir, &c))
        return found;
    // Succeeds without a parameter block, but after the lookup, so a bad, closed or busy
    // connection is still reported.
    if (want == 0)
        return mgNoErr;
    NCParamBlock* pb = NCNewParamBlock(c, timeout, kNCWriteDir.timedOut);
    if (!pb)
        return mFullErr;
    // The block is shared with reads, hence the cast; a write only reads from the buffer.
    pb->buffer = const_cast<void*>(buffer);
    pb->requested = want;
    pb->proc = proc;
    pb->arg = arg;
    return NCStartTransfer(c, kNCWriteDir, pb, count);
}

// *count covers head and file together: a 200-byte head and 1000 bytes of the file need 1200, and
// less than headCount is refused. Head and file are used until the transfer ends, so both must
// stay valid until then.
MgErr NCSendFile(MagicCookie_t conn, void const* head, int32_t headCount, PlatformFile* file, int64_t offset,
                 int32_t* count, int32_t timeout, NCCompletionProc proc, uintptr_t arg) {
    int32_t want = count ? *count : 0;
    if (count)
        *count = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!count || !file || timeout < -1 || headCount < 0 || want < headCount || offset < 0 || (headCount > 0 && !head))
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = nullptr;
    if (MgErr found = NCFindStream(conn, kNCWriteDir, &c))
        return found;
    if (want == 0)
        return mgNoErr;
    NCParamBlock* pb = NCNewParamBlock(c, timeout, kNCWriteDir.timedOut);
    if (!pb)
        return mFullErr;
    pb->buffer = const_cast<void*>(head);
    pb->headCount = headCount;
    pb->file = file;
    pb->fileOffset = offset;
    pb->requested = want;
    pb->proc = proc;
    pb->arg = arg;
    return NCStartTransfer(c, kNCWriteDir, pb, count);
}

MgErr NCClose(MagicCookie_t conn) {
    MgErr err = NCInit();
    if (err)
        return err;
    bool ioOnly;
    {
        NCRightsLock lock;
        NConnInfo* c = NCFindConn(conn);
        if (!c)
            return mgArgErr;
        if (c->closing)
            return mgNoErr;
        // Read before the close, which gives up the record.
        ioOnly = c->ioThread != 0;
        err = NCCloseLocked(c);
    }
    NCRunCallbacks(ioOnly);
    return err;
}

MgErr NCCloseConnection(MagicCookie_t conn) { return NCClose(conn); }

MgErr NCSetTCPNoDelay(MagicCookie_t conn, int32_t get, int32_t* value) {
    MgErr err = NCInit();
    if (err)
        return err;
    // Setting is the only direction supported; a request to get the value is refused.
    if (get || !value)
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c)
        return mgArgErr;
    if (c->closing || c->fd < 0)
        return ncConnClosedErr;
    // Any state counts as busy, so the option can be set only between operations, not while
    // listening, connecting, reading or writing.
    if (c->state)
        return ncBusyErr;
    return PlatformSocketSetOption(c->fd, PlatformSockOption::kTcpNoDelay, *value != 0) < 0 ? LastSockErr() : mgNoErr;
}

MgErr NCSetCallbackInIOThread(MagicCookie_t conn, int32_t mode) {
    MgErr err = NCInit();
    if (err)
        return err;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c)
        return mgArgErr;
    // Looked at again for each socket event, so the change applies from the next one on.
    // Connections a listener accepts later take it over.
    c->ioThread = mode;
    return mgNoErr;
}

MgErr NCGetSocket(MagicCookie_t conn, int32_t* fd) {
    if (!fd)
        return mgArgErr;
    *fd = -1;
    // Unlike the other calls this does not start the layer: before a start there is no connection
    // to find. The descriptor handed out still belongs to the connection and is closed with it.
    if (gNCInited.load(std::memory_order_acquire) != 1)
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c)
        return mgArgErr;
    *fd = c->fd;
    return mgNoErr;
}

MgErr NCGetReadProgress(MagicCookie_t conn, int32_t* done, int32_t* requested) {
    MgErr err = NCInit();
    if (err)
        return err;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c)
        return mgArgErr;
    if (c->closing)
        return ncConnClosedErr;
    // There is progress to report only while a read is pending. The numbers are a snapshot and may
    // be out of date once the lock is released.
    if (!(c->state & kNCReading) || !c->pbRead)
        return mgArgErr;
    if (done)
        *done = c->pbRead->done;
    if (requested)
        *requested = c->pbRead->requested;
    return mgNoErr;
}

MgErr NCBlockingConnect(NetAddr const* localAddr, NetAddr const* remoteAddr, int32_t timeout, MagicCookie_t* conn) {
    return BlockingConnect(localAddr, remoteAddr, timeout, conn, false);
}

MgErr NCBlockingRead(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, int32_t mode) {
    BlockingStatus s;
    MgErr err = NCRead2(conn, buffer, count, timeout, NCBlockingReadCallback, reinterpret_cast<uintptr_t>(&s), mode);
    // In the other cases NCRead2 has already set *count and no callback will touch s. count cannot
    // be null here, because NCRead2 refuses that with mgArgErr.
    if (err == ncInProgress) {
        err = WaitBlocking(s);
        *count = s.done;
    }
    return err;
}

MgErr NCBlockingWrite(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout) {
    BlockingStatus s;
    MgErr err = NCWrite2(conn, buffer, count, timeout, NCBlockingCallback, reinterpret_cast<uintptr_t>(&s));
    // As in NCBlockingRead, s and the buffer are in use until WaitBlocking returns, so leaving
    // earlier would let the completion write into a dead stack frame.
    if (err == ncInProgress) {
        err = WaitBlocking(s);
        *count = s.done;
    }
    return err;
}

int32_t NCMTU(void) { return 1; }

MgErr NCIrdaDiscover(void) { return ncNotSupportedErr; }

MgErr SockToMgErr(int32_t sockErr) {
    if (!sockErr)
        return mgNoErr;
    // The two in-progress codes are part of normal non-blocking work and would swamp the debug
    // stream.
    if (gNCCallbackDebugging.load() && sockErr != EINPROGRESS && sockErr != EWOULDBLOCK)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "SockToMgErr: sErr=" << sockErr << ": " << std::strerror(sockErr);
    for (SockErrCode const& e : kSockErrors) {
        if (e.sockErr == sockErr)
            return e.err;
    }
    // Logged regardless of the debugging switch, so that a code missing from the table is noticed.
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "SockToMgErr: bogus? sErr=" << sockErr << ": \"" << std::strerror(sockErr) << "\"";
    return bogusError;
}

int32_t NCGetDebugCallbackSwitch(void) { return gNCCallbackDebugging.load(); }

void NCSetDebugCallbackSwitch(int32_t on) { gNCCallbackDebugging.store(on); }

MgErr NCCreateListener(void) { return Refuse("Illegal entry into NCCreateListener"); }
MgErr NCAbortListener(void) { return Refuse("Illegal entry in NCAbortListener"); }
MgErr NCConnect(void) { return Refuse("Illegal entry attempt in NCConnect"); }
MgErr NCConnectTo(void) { return Refuse("Illegal entry attempt in NCConnect"); }
MgErr NCRead(void) { return Refuse("Illegal entry attempt in NCRead"); }
MgErr NCWrite(void) { return Refuse("Illegal entry attempt in NCWrite"); }
MgErr NCStrToIP(void) { return Refuse("Illegal entry attempt in NCStrToIP"); }
MgErr NCIPToStr(void) { return Refuse("Illegal entry attempt in NCIPToStr"); }

}  // extern "C"

// Leaves out the debug line for a refused connection, whether the refusal comes at once in
// ConnectLow or later in FinishConnect. The caller still gets ncConnRefusedErr, and other errors
// are logged as usual.
MgErr NCBlockingConnectQuietRefusal(NetAddr const* localAddr, NetAddr const* remoteAddr, int32_t timeout,
                                    MagicCookie_t* conn) {
    return BlockingConnect(localAddr, remoteAddr, timeout, conn, true);
}
