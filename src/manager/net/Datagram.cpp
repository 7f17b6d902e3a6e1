// Datagram receives and sends, and multicast endpoints.
#include "manager/net/Datagram.h"

#include "manager/net/NCRecords.h"
#include "manager/net/SocketMonitor.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformSockets.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/Datagram";

// The largest time-to-live one byte holds.
constexpr uint16_t kMaxTtl = 255;

// One receive attempt, repeated when interrupted. The sender is stored only on success, so from
// keeps its old contents on failure; a result of 0 is a success, an empty datagram.
int32_t ReceiveInto(NConnInfo* c, void* buffer, int32_t size, NetAddr* from) {
    uint32_t ip = 0;
    uint16_t port = 0;
    int32_t n = NCRetryInterrupted([&] { return PlatformSocketRecvFrom(c->fd, buffer, size, &ip, &port); });
    if (n >= 0 && from) {
        from->kind = kNCAddrInternet;
        from->ip = ip;
        from->port = port;
    }
    return n;
}

}  // namespace

bool NCIsMulticastAddress(uint32_t ip) { return static_cast<uint32_t>(ip + 0x20000000u) < 0x10000000u; }

// Retries a receive from its parameter block. The sender and byte count go into the block, from
// which NCRunCallbacks builds the datagram event. ncInProgress is returned without a log line,
// since it only means that nothing has arrived yet.
MgErr NCReadFromLow(NConnInfo* c, NCParamBlock* pb) {
    int32_t n = ReceiveInto(c, pb->buffer, pb->requested, &pb->remote);
    if (n >= 0) {
        pb->done = n;
        return mgNoErr;
    }
    int32_t sysErr = errnoGet();
    MgErr err = SockToMgErr(sysErr);
    if (err != ncInProgress)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "NCReadFromLow: err = " << err << ", syserr = " << sysErr;
    return err;
}

extern "C" {

MgErr NCReadFrom(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                 uintptr_t arg, NetAddr* from) {
    int32_t size = count ? *count : 0;
    // Cleared before any check, so every failing or pending call reports 0 bytes.
    if (count)
        *count = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    // A time-out of -1 is accepted and waits without limit, because NCPrepareTimeout arms nothing
    // for values of 0 or less.
    if (!count || timeout < -1 || size < 0 || (size > 0 && !buffer))
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c || c->kind != kNCKindUDP)
        return mgArgErr;
    // A plain UDP endpoint has multicast 0 and passes; only a multicast endpoint without the
    // receive bit is refused.
    if (c->multicast && !(c->multicast & kNCMcastReceives))
        return ncMcastSendOnlyErr;
    if (c->closing || c->fd < 0)
        return ncConnClosedErr;
    // One receive at a time: its block is the connection's read block.
    if (c->state & kNCReading)
        return ncBusyErr;
    // A datagram already waiting is delivered here, and the completion procedure is then not
    // called.
    int32_t n = ReceiveInto(c, buffer, size, from);
    if (n >= 0) {
        *count = n;
        return mgNoErr;
    }
    int32_t sysErr = errnoGet();
    err = SockToMgErr(sysErr);
    if (err != ncInProgress) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCReadFrom: err = " << err << ", syserr = " << sysErr;
        return err;
    }
    // A zero time-out makes the call a poll: no block is made and no watch is requested.
    if (timeout == 0)
        return ncTimeOutErr;
    NCParamBlock* pb = NCNewParamBlock(c, timeout, kNCReadTimedOut);
    if (!pb)
        return mFullErr;
    // Only the pointer is kept, so the caller's buffer must stay valid until the completion. The
    // from argument is not kept: a pending receive reports its sender in the event.
    pb->buffer = buffer;
    pb->requested = size;
    pb->proc = proc;
    pb->arg = arg;
    c->state |= kNCReading;
    c->pbRead = pb;
    // Flags left from earlier are cleared so that they are not taken for this receive.
    c->ready &= static_cast<uint16_t>(~(kNCReadable | kNCReadTimedOut));
    NCNotify(c, kNotifyWatchRead);
    NCArmTimeout(pb);
    return ncInProgress;
}

MgErr NCWriteTo(MagicCookie_t conn, void const* buffer, int32_t count, int32_t timeout, NCCompletionProc proc,
                uintptr_t arg, NetAddr const* to) {
    (void)proc;
    (void)arg;
    MgErr err = NCInit();
    if (err)
        return err;
    if (timeout < -1 || !to || count < 0 || (count > 0 && !buffer))
        return mgArgErr;
    NCRightsLock lock;
    NConnInfo* c = NCFindConn(conn);
    if (!c || c->kind != kNCKindUDP)
        return mgArgErr;
    // The destination must suit the endpoint: a plain one may not send to a group, a multicast one
    // needs the send bit and may send only to a group.
    bool toGroup = NCIsMulticastAddress(to->ip);
    if (!c->multicast) {
        if (toGroup)
            return ncMcastPlainEndpointErr;
    } else if (!(c->multicast & kNCMcastSends)) {
        return ncMcastReceiveOnlyErr;
    } else if (!toGroup) {
        return ncMcastDestinationErr;
    }
    if (c->closing || c->fd < 0)
        return ncConnClosedErr;
    if (NCRetryInterrupted([&] { return PlatformSocketSendTo(c->fd, buffer, count, to->ip, to->port); }) >= 0)
        return mgNoErr;
    int32_t sysErr = errnoGet();
    err = SockToMgErr(sysErr);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCWriteTo: err = " << err << ", syserr = " << sysErr;
    // Nothing follows a send that could not go out now.
    return err == ncInProgress ? ncTimeOutErr : err;
}

MgErr NCMulticastConnect(NetAddr const* localAddr, uint32_t const* group, uint16_t const* ttl, MagicCookie_t* conn,
                         int32_t ioThread) {
    if (conn)
        *conn = 0;
    MgErr err = NCInit();
    if (err)
        return err;
    if (!localAddr || !conn) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NCMulticastConnect: nc and srcAddr must both be non-null";
        return ncNotConnectedErr;
    }
    if (group && !NCIsMulticastAddress(*group))
        return ncMcastBadGroupErr;
    // A group alone gives a receiver, a time-to-live alone a sender, and both give both. With
    // neither, the endpoint is a sender with the system's default time-to-live.
    int16_t mode = ttl ? kNCMcastSends : 0;
    if (group)
        mode = static_cast<int16_t>(mode + kNCMcastReceives);
    if (!mode)
        mode = kNCMcastSends;
    NCRightsLock lock;
    NConnInfo* c = nullptr;
    err = NCNewConnection(kNCKindUDP, ioThread, &c);
    if (err)
        return err;
    c->multicast = mode;
    // Each step runs only if those before it succeeded, so err holds the first failure, and
    // errnoGet is read before another socket call can change it.
    err = NCNewNetObject(c, NCFamily(localAddr));
    if (!err && PlatformSocketBind(c->fd, localAddr->ip, localAddr->port) < 0)
        err = SockToMgErr(errnoGet());
    if (!err && ttl &&
        PlatformSocketSetOption(c->fd, PlatformSockOption::kMulticastTtl, *ttl < kMaxTtl ? *ttl : kMaxTtl) < 0)
        err = SockToMgErr(errnoGet());
    if (!err && group && PlatformSocketJoinGroup(c->fd, *group, 0) < 0)
        err = SockToMgErr(errnoGet());
    // ncInProgress would promise a completion that never comes, as the endpoint is closed just
    // below.
    if (err == ncInProgress)
        err = bogusError;
    // The lock is still held here, and *conn stays 0, so the caller has no cookie to close.
    if (err) {
        NCCloseLocked(c);
        return err;
    }
    *conn = c->cookie;
    return mgNoErr;
}

}  // extern "C"
