// The socket layer's records, pools, time-outs and completion queue.
#include "manager/net/NCRecords.h"

#include <cstring>
#include <deque>
#include <new>

#include "manager/net/SocketMonitor.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

ThMutex gNCRights = nullptr;
ThMutex gNCPBListRights = nullptr;
ThMutex gNCCBListRights = nullptr;
CookieJar<NConnInfo*> gNCJar;
CookieJar<NCParamBlock*> gNCParamJar;

namespace {

constexpr char kModule[] = "manager/connect";

NConnInfo* gNCIFreeList = nullptr;             // under gNCRights
NCParamBlock* gNCPBFreeList = nullptr;         // under gNCPBListRights
NCParamBlock* gNCCallbacksPending = nullptr;   // under gNCCBListRights
// Address of the link that receives the next block; it is the list head itself while the list is
// empty, so appending needs no special case.
NCParamBlock** gNCCallbacksTail = &gNCCallbacksPending;

struct NotifyRequest {
    int32_t op;
    int32_t fd;
    MagicCookie_t conn;
};

// Requests that found the monitor's buffer full, oldest first (under
// gNCRights). Later requests go behind them, so that the monitor gets the
// requests in the order they were made under the lock, whichever thread made
// them: a connection's start always comes before its watches.
std::deque<NotifyRequest> gNotifyBacklog;

// How many NCRightsLock objects this thread holds, so that only the outermost one waits for the
// backlog.
thread_local int32_t t_rightsDepth = 0;
thread_local bool t_backlogged = false;  // a request of this thread went to the backlog

// One attempt, which never waits; false when the buffer is full.
bool Send(NotifyRequest const& r, bool report) {
    // Only a start request carries the descriptor; the others identify the connection by its
    // cookie alone.
    int32_t fd = r.op == kNotifyStart ? r.fd : -1;
    return PostNotify(r.op, fd, NetLoopEvent, r.conn, 0, report) != bogusError;
}

// Sends the backlog in order until the buffer is full. With giveUp, the
// oldest request goes even when it finds no room, with the report. True
// when any went.
bool SendBacklog(bool giveUp) {
    bool sent = false;
    while (!gNotifyBacklog.empty()) {
        if (!Send(gNotifyBacklog.front(), giveUp) && !giveUp)
            break;
        gNotifyBacklog.pop_front();
        sent = true;
        // At most one request is given up per call; those behind it go only if they find room.
        giveUp = false;
    }
    return sent;
}

// With the lock released meanwhile, waits until the backlog has gone; a
// request that finds no room for kNotifyXferWaitMs is given up.
void WaitForBacklog() {
    t_backlogged = false;
    uint32_t start = MilliSecs();
    for (;;) {
        taskDelay(1);
        ThMutexLock lock(gNCRights);
        if (SendBacklog(MillisecCmp(MilliSecs(), start) >= kNotifyXferWaitMs))
            start = MilliSecs();
        if (gNotifyBacklog.empty())
            return;
    }
}

}  // namespace

NCRightsLock::NCRightsLock() {
    ThMutexAcquire(gNCRights);
    ++t_rightsDepth;
}

NCRightsLock::~NCRightsLock() {
    bool outermost = --t_rightsDepth == 0;
    ThMutexRelease(gNCRights);
    // The wait must follow the outermost release: at an inner level this thread would still hold
    // the lock during the delays.
    if (outermost && t_backlogged)
        WaitForBacklog();
}

// Sends the start request once, before the first watch. Ignoring a connection that was never
// watched needs no request at all.
void NCWatch(NConnInfo* c, int32_t op) {
    if (!c->watched) {
        if (op == kNotifyIgnoreRead || op == kNotifyIgnoreWrite)
            return;
        NCNotify(c, kNotifyStart);
        c->watched = 1;
    }
    NCNotify(c, op);
}

void NCNotify(NConnInfo* c, int32_t op) {
    NotifyRequest r{op, c->fd, c->cookie};
    // A direct send is allowed only with an empty backlog; otherwise this request would overtake
    // older ones. The request holds copies of the descriptor and cookie, so it does not depend on
    // the record while it waits.
    if (gNotifyBacklog.empty() && Send(r, false))
        return;
    try {
        gNotifyBacklog.push_back(r);
    } catch (std::bad_alloc const&) {
        Send(r, true);  // memory is short: one attempt, out of turn
        return;
    }
    SendBacklog(false);
    // Makes this thread wait in the destructor of its outermost NCRightsLock, as waiting here
    // would hold up everyone who needs the lock.
    if (!gNotifyBacklog.empty())
        t_backlogged = true;
}

// Gives null for a cookie that is not in the jar. Call it with gNCRights held and use the result
// only under the lock, because a released record goes back to the free list.
NConnInfo* NCFindConn(MagicCookie_t conn) {
    NConnInfo* c = nullptr;
    return gNCJar.GetCookieInfo(conn, &c) == mgNoErr ? c : nullptr;
}

// Takes a record from the free list or allocates one, and resets it so that nothing of its last
// use remains. If no cookie can be made, the record goes back to the list and *out stays null. The
// caller holds gNCRights, which guards that list.
MgErr NCNewConnection(int16_t kind, int32_t ioThread, NConnInfo** out) {
    *out = nullptr;
    NConnInfo* c = gNCIFreeList;
    if (c)
        gNCIFreeList = c->next;
    else
        c = new (std::nothrow) NConnInfo;
    if (!c)
        return mFullErr;
    *c = NConnInfo{};
    c->kind = kind;
    c->ioThread = ioThread;
    c->cookie = gNCJar.NewCookie(c);
    if (!c->cookie) {
        c->next = gNCIFreeList;
        gNCIFreeList = c;
        return mFullErr;
    }
    *out = c;
    return mgNoErr;
}

void NCReleaseConnection(NConnInfo* c) {
    // The cookie goes first, so the record can no longer be found by it, and the unread data is
    // disposed before the reset forgets its handle.
    gNCJar.DisposeCookie(c->cookie);
    if (c->unread)
        DSDisposeHandle(c->unread);
    *c = NConnInfo{};
    c->next = gNCIFreeList;
    gNCIFreeList = c;
}

// Returns a block with a cookie and a prepared, not yet armed, time-out, or null when any part
// could not be had. Pooled blocks were already reset by NCFreeParamBlock, which also takes back a
// half-made block here.
NCParamBlock* NCNewParamBlock(NConnInfo* c, int32_t timeout, uint16_t timeoutEvent) {
    NCParamBlock* pb;
    {
        ThMutexLock lock(gNCPBListRights);
        pb = gNCPBFreeList;
        if (pb)
            gNCPBFreeList = pb->next;
    }
    if (!pb)
        pb = new (std::nothrow) NCParamBlock;
    if (!pb)
        return nullptr;
    pb->conn = c;
    pb->ioThread = c ? c->ioThread : 0;
    pb->cookie = gNCParamJar.NewCookie(pb);
    if (!pb->cookie || !NCPrepareTimeout(pb, timeout, timeoutEvent)) {
        NCFreeParamBlock(pb);
        return nullptr;
    }
    return pb;
}

// Chooses the time-out's occurrence and handler, creating them only on first use. A block can keep
// one handler of each kind, because the choice depends on where notifications run at that moment.
// A time-out of 0 or less needs neither and succeeds.
bool NCPrepareTimeout(NCParamBlock* pb, int32_t timeout, uint16_t timeoutEvent) {
    pb->timeout = timeout;
    pb->timeoutEvent = timeout > 0 ? timeoutEvent : 0;
    pb->tmoUse = 0;
    if (timeout <= 0)
        return true;
    if (!pb->tmoOcc)
        pb->tmoOcc = AllocOccur();
    if (!pb->tmoOcc)
        return false;
    bool anyThread = NotifyOnMonitorThread();
    // A reference, so that a newly made handler is stored in the block and found again on its next
    // use.
    OccHandler& h = anyThread ? pb->tmoHdlrAnyThread : pb->tmoHdlr;
    if (!h)
        h = anyThread ? AllocThreadSafeOccurHdlr(pb->tmoOcc, NCPBOccHandler, 0)
                      : AllocOccurHdlr(pb->tmoOcc, NCPBOccHandler, 0);
    pb->tmoUse = h;
    return h != 0;
}

// Returns a block to the pool with its occurrence and handlers, which are costly enough to keep
// for reuse. The block must be disarmed first, since the reset forgets tmoArmed.
void NCFreeParamBlock(NCParamBlock* pb) {
    if (pb->cookie)
        gNCParamJar.DisposeCookie(pb->cookie);
    NCParamBlock kept;
    kept.tmoOcc = pb->tmoOcc;
    kept.tmoHdlr = pb->tmoHdlr;
    kept.tmoHdlrAnyThread = pb->tmoHdlrAnyThread;
    *pb = kept;
    ThMutexLock lock(gNCPBListRights);
    pb->next = gNCPBFreeList;
    gNCPBFreeList = pb;
}

void NCArmTimeout(NCParamBlock* pb) {
    if (pb->timeout <= 0 || !pb->tmoUse)
        return;
    // Bound again each time because a reused handler would otherwise still carry the cookie of an
    // earlier request.
    BindOccurHdlr(pb->tmoUse, pb->tmoOcc, NCPBOccHandler, pb->cookie);
    if (OnOccurrenceWithTimeout(pb->tmoUse, 1, pb->timeout) == mgNoErr)
        pb->tmoArmed = pb->tmoUse;
}

void NCDisarmTimeout(NCParamBlock* pb) {
    if (pb->tmoArmed) {
        CancelOnOccur(pb->tmoArmed);
        pb->tmoArmed = 0;
    }
}

// Frees pooled records only; blocks in use or queued are not touched. The block list is detached
// under its lock and then freed without it. The connection list is walked without taking a lock
// here, so no other thread may be using it.
void NCFreePools() {
    NCParamBlock* blocks;
    {
        ThMutexLock lock(gNCPBListRights);
        blocks = gNCPBFreeList;
        gNCPBFreeList = nullptr;
    }
    while (NCParamBlock* pb = blocks) {
        blocks = pb->next;
        for (OccHandler h : {pb->tmoHdlr, pb->tmoHdlrAnyThread}) {
            if (h)
                DeallocOccurHdlr(h);
        }
        if (pb->tmoOcc)
            DeallocOccur(pb->tmoOcc);
        delete pb;
    }
    while (NConnInfo* c = gNCIFreeList) {
        gNCIFreeList = c->next;
        delete c;
    }
}

void NCQueueCallback(NCParamBlock* pb, int32_t what, MgErr result) {
    // The time-out is cancelled and the cookie withdrawn before queueing, so a late time-out
    // cannot find this block by its cookie.
    NCDisarmTimeout(pb);
    if (pb->cookie) {
        gNCParamJar.DisposeCookie(pb->cookie);
        pb->cookie = 0;
    }
    // An unknown event type is only logged; the block is still queued and its procedure still
    // called.
    if (what < kNCEvtConnect || what > kNCEvtDatagram)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "unknown event types found in the NCEvt::what field";
    pb->mode = what;
    pb->result = result;
    // The pointer is exchanged for the cookie because the connection may be released, and its
    // record reused, before the callback runs. A block without a connection keeps the cookie and
    // thread flag it already has.
    if (pb->conn) {
        pb->connCookie = pb->conn->cookie;
        pb->ioThread = pb->conn->ioThread;
        pb->conn = nullptr;
    }
    ThMutexLock lock(gNCCBListRights);
    pb->next = nullptr;
    *gNCCallbacksTail = pb;
    gNCCallbacksTail = &pb->next;
}

// Runs queued completions in order, with the list unlocked during each procedure so that it can
// start new requests. The outer loop repeats until a pass takes nothing, which also covers
// completions queued meanwhile. With ioOnly, blocks without the I/O flag stay queued for the user
// interface.
void NCRunCallbacks(bool ioOnly) {
    bool leftForUI = false;
    for (;;) {
        NCParamBlock* taken = nullptr;
        NCParamBlock** takenTail = &taken;
        {
            ThMutexLock lock(gNCCBListRights);
            NCParamBlock** pp = &gNCCallbacksPending;
            // The tail is rebuilt during the walk. With A and C for the I/O thread and B not, A
            // and C are taken in that order, B remains, and the tail ends at B's next link.
            gNCCallbacksTail = &gNCCallbacksPending;
            while (NCParamBlock* pb = *pp) {
                if (!ioOnly || pb->ioThread) {
                    *pp = pb->next;
                    pb->next = nullptr;
                    *takenTail = pb;
                    takenTail = &pb->next;
                } else {
                    pp = &pb->next;
                    gNCCallbacksTail = pp;
                }
            }
            leftForUI = gNCCallbacksPending != nullptr;
        }
        if (!taken)
            break;
        while (NCParamBlock* pb = taken) {
            taken = pb->next;
            NCEvt evt;
            // Zeroed so that event kinds without details of their own, such as connect, carry no
            // stray data.
            std::memset(&evt, 0, sizeof evt);
            evt.what = pb->mode;
            evt.result = pb->result;
            evt.arg = pb->arg;
            switch (pb->mode) {
            case kNCEvtAccept:
                evt.u.accept.remote = pb->remote;
                evt.u.accept.conn = pb->newConn;
                break;
            case kNCEvtRead:
            case kNCEvtWrite:
                evt.u.io.requested = pb->requested;
                evt.u.io.done = pb->done;
                evt.u.io.buffer = pb->buffer;
                break;
            case kNCEvtDatagram:
                evt.u.datagram.from = pb->remote;
                evt.u.datagram.count = pb->done;
                break;
            default:
                break;
            }
            // The event lives on this stack, so the procedure must copy what it needs later.
            // Without a procedure the completion is dropped and the block just goes back to the
            // pool.
            if (pb->proc)
                pb->proc(&evt, pb->connCookie);
            NCFreeParamBlock(pb);
        }
    }
    // Wakes the user interface only when the last pass left blocks that this call may not run.
    if (ioOnly && leftForUI)
        NCWakeUserInterface();
}
