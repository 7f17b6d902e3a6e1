/*
 * Runs the TCP operations of a diagram, which either finish inside the cover or go on after it
 * returned ncInProgress. A cover arms the waiting element, starts the network call and settles the
 * arming with the result; for a pending call the matching callback fills the block's outputs,
 * stores the error and resumes the VI. The block's address travels as the callback argument, so
 * the block has to outlive the operation. Side tables keyed by that address keep the bytes of
 * counted writes and the peers whose names TCPFinishWait still looks up.
 */
#include "server/net/TCPCovers.h"

#include <climits>
#include <map>
#include <mutex>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/net/NetAddress.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "server/net/SocketCoverSupport.h"
#include "server/net/TargetServiceAddress.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kIOThreadCallbacks = 1;
constexpr int32_t kNoTimeout = -1;
constexpr int32_t kCountBytes = 4;

// The bytes of writes that send the count first, kept until the write ends.
class CountedWrites {
public:
    // Null with 2 without memory, or with 57 while a write of the block is
    // still pending: its bytes stay as they are.
    unsigned char const* Add(TCPCoverBlock const* block, LStr const* text, MgErr* err) {
        int32_t const n = LStrLen(text);
        // Allocated and filled before the lock is taken, so other writes do not wait for the copy.
        // A text of 5 bytes makes 9: four of count, then the text.
        ZBPtrBlock bytes(DSNewPtr(static_cast<uint32_t>(n) + kCountBytes));
        *err = mFullErr;
        if (!bytes)
            return nullptr;
        SetALong(bytes.get(), n);
        if (n > 0)
            MoveBlock(text->str, bytes.get() + kCountBytes, static_cast<uint32_t>(n));
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            // try_emplace leaves its argument unmoved when the key exists, so the pending write
            // keeps its bytes and the new copy goes away with this function.
            auto const [it, added] = m_writes.try_emplace(block, std::move(bytes));
            *err = added ? MgErr{mgNoErr} : MgErr{ncBusyErr};
            return added ? it->second.get() : nullptr;
        } catch (std::bad_alloc const&) {
            // *err still holds the mFullErr set above.
            return nullptr;
        }
    }
    void Remove(TCPCoverBlock const* block) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entry owns the bytes, so it may go only when the socket layer has finished with
        // them.
        m_writes.erase(block);
    }

private:
    std::mutex m_mutex;
    std::map<TCPCoverBlock const*, ZBPtrBlock> m_writes;
};

CountedWrites gCountedWrites;

// The peers of completed waits whose host names are still owed: a wait's
// completion runs on the socket monitor thread, which must not wait on the
// name service, so the VI's own thread looks the name up when it finishes
// the wait.
class PendingNames {
public:
    // Without room the address stays dotted.
    void Add(TCPWaitBlock const* block, uint32_t ip) {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            // Overwrites an entry left by an earlier wait on the same block.
            m_peers[block] = ip;
        } catch (std::bad_alloc const&) {
        }
    }
    bool Take(TCPWaitBlock const* block, uint32_t* ip) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const it = m_peers.find(block);
        if (it == m_peers.end())
            return false;
        *ip = it->second;
        // Taken out on the first call, so a second finish of the same wait finds nothing to look
        // up.
        m_peers.erase(it);
        return true;
    }
    void Drop(TCPWaitBlock const* block) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_peers.erase(block);
    }

private:
    std::mutex m_mutex;
    std::map<TCPWaitBlock const*, uint32_t> m_peers;
};

PendingNames gPendingNames;

// Held from the start of an open to the registration of its connection, so
// that the completion of an open that failed takes a registration made.
std::mutex gPendingOpens;

// Call only after IsCoverEvent has returned true, which rules out a null event or argument.
TCPCoverBlock* BlockOf(NCEvt const* evt) {
    return reinterpret_cast<TCPCoverBlock*>(evt->arg);
}

LStrHandle* StringVar(TCPCoverBlock* block) {
    return static_cast<LStrHandle*>(block->data);
}

// Shortens the string to the bytes that arrived.
void CutRead(TCPCoverBlock* block, int32_t requested, int32_t done) {
    // With 100 bytes requested, 40 done cuts the string to 40, -1 empties it, and 120 counts as
    // 100 and leaves the size alone.
    int32_t const n = done < 0 ? 0 : done > requested ? requested : done;
    if (n == requested)
        return;
    if (MgErr const err = LStrHandleSetSize(StringVar(block), n))
        DebugStream(kSocketCoverSource, __LINE__, _rcsid_, kDWarn)
            << "TCPReadCover:error (" << err << ") on resizing handle!!!";
}

// The peer's address as text, its host name when byName; no string on error.
void SetRemoteAddress(TCPWaitBlock* block, MgErr err, uint32_t ip, bool byName) {
    unsigned char text[256] = {};
    // The text comes back as a Pascal string, its length in the first byte. A failed conversion
    // empties the string just as a failed wait does.
    if (err || NCIPToStr2(ip, text, byName ? 0 : 1) != mgNoErr) {
        LStrHandleSetSize(block->remoteAddress, 0);
        return;
    }
    LStrHandleSetFromBuf(block->remoteAddress, text + 1, text[0]);
}

// The outputs of a wait that ended: the connection, the peer's port and,
// when asked for, its address as text. Without nameNow an asked-for host
// name is left to TCPFinishWait, the address dotted until then.
void FillWaitOutputs(TCPWaitBlock* block, MgErr err, NetAddr const& peer, bool nameNow) {
    // Written before the check of the address kind, so the caller gets the connection even when
    // the peer is not an internet address; port and text are then left untouched.
    if (block->connOut)
        *block->connOut = block->conn;
    if (peer.kind != kNCAddrInternet)
        return;
    if (block->remotePort)
        *block->remotePort = err ? 0 : peer.port;
    if (!block->remoteAddress)
        return;
    bool const byName = block->byName != 0;
    if (!err && byName && !nameNow)
        gPendingNames.Add(block, peer.ip);
    SetRemoteAddress(block, err, peer.ip, byName && nameNow);
}

int32_t TCPOpenCallback(NCEvt* evt, MagicCookie_t) {
    if (!IsCoverEvent(evt, kNCEvtConnect, "TCPOpenCallback"))
        return bogusError;
    TCPCoverBlock* const block = BlockOf(evt);
    if (evt->result) {
        // The socket layer closed the connection: nothing is left to clean up.
        std::lock_guard<std::mutex> lock(gPendingOpens);
        // TCPOpenConCover registers the connection and stores it in the block under this same
        // lock, so a completion that comes early waits until both are done. Without it the cover
        // could register a connection that is already closed.
        if (block->conn)
            RemoveConnCleanup(block->conn);
        block->conn = 0;
    }
    // The result goes in before the VI is resumed, because the VI may run at once and read it.
    // After the resume the block belongs to the VI again and must not be written here.
    StoreCoverResult(&block->error, evt->result);
    ResumeWaitingVI(&block->waitingElement);
    return mgNoErr;
}

int32_t TCPReadCallback(NCEvt* evt, MagicCookie_t) {
    if (!IsCoverEvent(evt, kNCEvtRead, "TCPReadCallback"))
        return bogusError;
    TCPCoverBlock* const block = BlockOf(evt);
    // The string gets its final length before the result is stored, so that whoever sees the
    // result sees the right length.
    CutRead(block, evt->u.io.requested, evt->u.io.done);
    StoreCoverResult(&block->error, evt->result);
    ResumeWaitingVI(&block->waitingElement);
    return mgNoErr;
}

int32_t TCPWriteCallback(NCEvt* evt, MagicCookie_t) {
    if (!IsCoverEvent(evt, kNCEvtWrite, "TCPWriteCallback"))
        return bogusError;
    TCPCoverBlock* const block = BlockOf(evt);
    *static_cast<int32_t*>(block->data) = evt->u.io.done;
    // Removed before the resume: the VI may start its next counted write on this block at once,
    // and Add would answer ncBusyErr if the entry were still there.
    gCountedWrites.Remove(block);
    StoreCoverResult(&block->error, evt->result);
    ResumeWaitingVI(&block->waitingElement);
    return mgNoErr;
}

int32_t TCPWaitListenCallback(NCEvt* evt, MagicCookie_t) {
    if (!IsCoverEvent(evt, kNCEvtAccept, "TCPWaitListenCallback"))
        return bogusError;
    auto* const block = reinterpret_cast<TCPWaitBlock*>(evt->arg);
    block->conn = evt->result ? 0 : evt->u.accept.conn;
    FillWaitOutputs(block, evt->result, evt->u.accept.remote, false);
    // Kept in a local because the resumed VI may already be using the block for another wait.
    MagicCookie_t const accepted = block->conn;
    StoreCoverResult(&block->error, evt->result);
    // A VI that a reset took does not finish the wait: its connection would
    // be nobody's.
    if (!ResumeWaitingVI(&block->waitingElement, accepted) && accepted) {
        // The block serves only as a key here; its fields are not read.
        gPendingNames.Drop(block);
        // The clean-up of an accepted connection is registered in TCPFinishWait, which this VI
        // will not reach, so it is closed here.
        NCClose(accepted);
    }
    return mgNoErr;
}

}  // namespace

extern "C" {

MgErr TCPOpenConCover(TCPCoverBlock* block, int32_t timeoutMs, uint16_t const* localPort, uint16_t const* remotePort,
                      MagicCookie_t* conn, LStrHandle address) {
    if (!block)
        return mgArgErr;
    unsigned char name[256] = {};
    LHToPStr(&address, name);
    NetAddr remote = {};
    MgErr err = TCPOpenConnectionByName(name, remotePort ? *remotePort : 0, &remote);
    // Nothing has been started yet, so no callback will run: the slot and both copies of the
    // connection are cleared here.
    if (err) {
        if (err == mgArgErr)
            DebugStream(kSocketCoverSource, __LINE__, _rcsid_, kDPrintf)
                << "TCPOpenConnCover: family " << remote.kind << "?";
        block->waitingElement = nullptr;
        block->conn = 0;
        if (conn)
            *conn = 0;
        return err;
    }
    NetAddr local;
    NCListenParamsInit(&local, localPort ? *localPort : 0);
    CoverTracing tracing;
    // Arming has to come before the network call, whose completion may run on another thread
    // before the call returns. The wait, read and write covers keep the same order.
    ArmWaitingVI(&block->waitingElement);
    MagicCookie_t opened = 0;
    {
        std::lock_guard<std::mutex> lock(gPendingOpens);
        err = NCConnect2(&local, &remote, TCPOpenCallback, reinterpret_cast<uintptr_t>(block), timeoutMs, &opened,
                         nullptr, kIOThreadCallbacks);
        // A pending connect has its connection already: it is cleaned up as well.
        if (err == mgNoErr || err == ncInProgress)
            RegisterConnCleanup(opened);
        // Stored while the lock is held, as TCPOpenCallback reads it under that lock.
        block->conn = opened;
    }
    if (conn)
        *conn = opened;
    SettleWaitingVI(&block->waitingElement, err);
    // From here on a pending open belongs to its callback, so the cover leaves the waiting element
    // in its slot and reports no completion to the tracing.
    if (err == ncInProgress)
        return err;
    // The open ended within the call, so the cover empties the slot itself.
    block->waitingElement = nullptr;
    tracing.Completed(err);
    return err;
}

MgErr TCPCreateListenCover(uint16_t const* port, uint32_t const* netAddress, MagicCookie_t* listener,
                           uint16_t* actualPort) {
    if (!listener) {
        DebugStream(kSocketCoverSource, __LINE__, _rcsid_, kDWarn) << "listenerID was NULL in TCPCreateListenCover";
        return mgNoErr;
    }
    NetAddr params;
    NCListenParamsInit(&params, port ? *port : 0);
    params.ip = netAddress ? *netAddress : 0;
    // Starts at 0, so *actualPort does not get an undefined value when no port is reported.
    uint16_t bound = 0;
    MgErr const err = NCCreateListener2(&params, listener, kIOThreadCallbacks, &bound);
    if (actualPort)
        *actualPort = bound;
    // Listeners get the same clean-up as connections, but only once they exist.
    if (err == mgNoErr)
        RegisterConnCleanup(*listener);
    return err;
}

MgErr TCPWaitListenCover(TCPWaitBlock* block) {
    if (!block)
        return mgArgErr;
    // An entry left from an earlier wait on this block would make TCPFinishWait look up the wrong
    // peer.
    gPendingNames.Drop(block);
    NetAddr peer = {};
    CoverTracing tracing;
    ArmWaitingVI(&block->waitingElement);
    // A missing time-out is passed as -1.
    MgErr const err = NCWaitOnListen(block->listener, block->timeout ? *block->timeout : kNoTimeout,
                                     TCPWaitListenCallback, reinterpret_cast<uintptr_t>(block), &block->conn, &peer);
    SettleWaitingVI(&block->waitingElement, err);
    if (err == ncInProgress)
        return err;
    block->error = err;
    block->waitingElement = nullptr;
    if (err)
        block->conn = 0;
    // This is the VI's own thread, which may wait on the name service, so a host name is looked up
    // right away.
    FillWaitOutputs(block, err, peer, true);
    // For a wait that pended, TCPFinishWait makes this registration instead.
    if (err == mgNoErr)
        RegisterConnCleanup(block->conn);
    tracing.Completed(err);
    return err;
}

MgErr TCPFinishWait(TCPWaitBlock* block) {
    if (!block)
        return mgArgErr;
    // Up to this call a reset of the VI closes the accepted connection; the registration below
    // then puts it in the care of the data space's clean-up.
    SettleOwedConnection(&block->waitingElement);
    uint32_t ip = 0;
    // Take stands first in the condition, so the entry is removed even when the wait ended with an
    // error.
    if (gPendingNames.Take(block, &ip) && block->error == mgNoErr)
        SetRemoteAddress(block, mgNoErr, ip, true);
    if (block->error == mgNoErr)
        RegisterConnCleanup(block->conn);
    return block->error;
}

MgErr TCPReadCover(MagicCookie_t conn, int32_t bytesToRead, int32_t timeoutMs, TCPCoverBlock* block, int32_t mode) {
    if (!block || !block->data)
        return mgArgErr;
    LStrHandle* const var = StringVar(block);
    // Neither case reaches the network, and both empty the string: 0 bytes is a success, a
    // negative count returns mgArgErr.
    if (bytesToRead <= 0) {
        block->waitingElement = nullptr;
        LStrHandleSetSize(var, 0);
        return bytesToRead < 0 ? mgArgErr : mgNoErr;
    }
    // The string gets its full size first because the read writes straight into its buffer. While
    // the read is pending the string must not be resized or moved.
    if (MgErr const err = LStrHandleSetSize(var, bytesToRead)) {
        block->waitingElement = nullptr;
        return err;
    }
    int32_t count = bytesToRead;
    CoverTracing tracing;
    ArmWaitingVI(&block->waitingElement);
    MgErr const err = NCRead2(conn, (**var)->str, &count, timeoutMs, TCPReadCallback,
                              reinterpret_cast<uintptr_t>(block), mode);
    SettleWaitingVI(&block->waitingElement, err);
    if (err == ncInProgress)
        return err;
    block->waitingElement = nullptr;
    // Done on an error too, so that the string holds the bytes counted as read and no unfilled
    // tail.
    CutRead(block, bytesToRead, count);
    tracing.Completed(err);
    return err;
}

MgErr TCPWriteCover(MagicCookie_t conn, LStrHandle data, int32_t timeoutMs, TCPCoverBlock* block, int32_t withCount) {
    if (!block || !block->data)
        return mgArgErr;
    auto* const written = static_cast<int32_t*>(block->data);
    // A null handle is an empty write that succeeds without sending anything, not even the count
    // when withCount is 1.
    if (!data) {
        block->waitingElement = nullptr;
        *written = 0;
        return mgNoErr;
    }
    LStr const* const text = *data;
    bool const counted = withCount == 1;
    // Keeps the sum below from overflowing: the longest text that can go with a count is
    // 2147483643 bytes.
    if (counted && LStrLen(text) > INT32_MAX - kCountBytes) {
        block->waitingElement = nullptr;
        *written = 0;
        return mgArgErr;
    }
    // The four bytes of the count belong to the total: a 5-byte text with its count asks for 9.
    int32_t count = LStrLen(text) + (counted ? kCountBytes : 0);
    MgErr added = mgNoErr;
    // A counted write sends a private copy. A plain one sends the caller's own buffer, so that
    // string has to stay unchanged and in place until the write ends.
    void const* const bytes = counted ? gCountedWrites.Add(block, text, &added) : text->str;
    // Only a refused Add gets here, with mFullErr or ncBusyErr in added; str lies inside the
    // string record and is not null.
    if (!bytes) {
        block->waitingElement = nullptr;
        *written = 0;
        return added;
    }
    CoverTracing tracing;
    ArmWaitingVI(&block->waitingElement);
    MgErr const err = NCWrite2(conn, bytes, &count, timeoutMs, TCPWriteCallback, reinterpret_cast<uintptr_t>(block));
    SettleWaitingVI(&block->waitingElement, err);
    // The copy stays in gCountedWrites while the write is pending; TCPWriteCallback removes it.
    if (err == ncInProgress)
        return err;
    if (counted)
        gCountedWrites.Remove(block);
    block->waitingElement = nullptr;
    *written = count;
    tracing.Completed(err);
    return err;
}

MgErr TCPCloseConCover(MagicCookie_t conn) {
    // Taken back before the close, so that the connection is at no moment closed and still
    // registered for clean-up.
    RemoveConnCleanup(conn);
    return NCClose(conn);
}

}  // extern "C"
