// The socket layer's records, pools, time-outs and completion queue, shared
// by its modules (connect, Datagram, NetAddress). Unless a comment says
// otherwise, everything here is used under gNCRights.
//
// Lock order: gNCRights, then gNCPBListRights or gNCCBListRights; the last
// two are never held together, and gNCRights is never taken while either is
// held.
#pragma once

#include <cerrno>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/PlatformStatus.h"

// Connection states (flags).
enum : uint16_t { kNCConnecting = 1, kNCListening = 2, kNCReading = 4, kNCWriting = 8 };
// Ready flags.
enum : uint16_t {
    kNCReadable = 0x1,
    kNCWritable = 0x2,
    kNCExceptional = 0x20,  // an exception, or a listener's stored accept error
    kNCReadTimedOut = 0x100,
    kNCWriteTimedOut = 0x200,
    kNCAcceptsResume = 0x400  // a listener's pause after failed accepts is over
};
enum : int16_t { kNCKindTCP = 1, kNCKindUDP = 2 };
// Multicast modes: the sum of these; 0 for a plain endpoint.
enum : int16_t { kNCMcastReceives = 1, kNCMcastSends = 2 };
// Interrupted system calls are tried this often.
inline constexpr int32_t kNCMaxAttempts = 25;
// A listener whose accept failed for want of descriptors or memory stops
// accepting for a pause, doubled at each such failure in a row up to the
// longest; an accepted connection ends the series.
inline constexpr int32_t kNCAcceptPauseFirstMs = 50;
inline constexpr int32_t kNCAcceptPauseLongestMs = 1000;
// The most connections a listener with an armed wait takes when it becomes readable.
inline constexpr int32_t kNCAcceptsAtOnce = 16;

struct NCParamBlock;

// A connection accepted in the background, queued on its listener.
struct NCAccepted {
    NCAccepted* next = nullptr;
    MagicCookie_t conn = 0;
    NetAddr remote{};
};

struct NConnInfo {
    NConnInfo* next = nullptr;  // free list
    uint16_t state = 0;
    uint16_t ready = 0;
    MagicCookie_t cookie = 0;
    int32_t fd = -1;
    UHandle unread = nullptr;  // bytes received and not yet delivered
    NCParamBlock* pbRead = nullptr;   // reads, datagram reads, a listener's accept wait
    NCParamBlock* pbWrite = nullptr;  // writes and connects
    NCParamBlock* pbPause = nullptr;  // a listener's pause after failed accepts
    int32_t acceptPauseMs = 0;        // the pause last taken; 0 after an accept
    int16_t kind = 0;
    int16_t multicast = 0;
    int32_t closing = 0;
    int32_t ioThread = 0;  // completions on the monitor thread
    int32_t watched = 0;   // registered with the monitor
    bool quietRefusal = false;  // a refused connect is the caller's to report
    bool queued = false;        // on the list of connections ready for the user-interface thread
};

struct NCParamBlock {
    NCParamBlock* next = nullptr;  // completion queue or free list
    NConnInfo* conn = nullptr;
    MagicCookie_t cookie = 0;
    void* buffer = nullptr;
    int32_t requested = 0;
    int32_t done = 0;
    // A file send: the first headCount bytes come from buffer, the rest from
    // the file at fileOffset onwards.
    struct PlatformFile* file = nullptr;
    int64_t fileOffset = 0;
    int32_t headCount = 0;
    uint16_t timeoutEvent = 0;  // kNCReadTimedOut or kNCWriteTimedOut; 0 without a time-out
    NCCompletionProc proc = nullptr;
    uintptr_t arg = 0;
    NetAddr remote{};
    // Kept while the block is pooled. The handler in use runs in the group of
    // the thread that armed it; the monitor thread arms the thread-safe one,
    // since it runs no occurrence handlers of its own.
    Occurrence tmoOcc = 0;
    OccHandler tmoHdlr = 0;
    OccHandler tmoHdlrAnyThread = 0;
    OccHandler tmoUse = 0;
    OccHandler tmoArmed = 0;
    int32_t timeout = -1;
    int32_t mode = 0;  // the read mode; the completion kind once completed
    NCAccepted* accepted = nullptr;  // a listener's queue of accepted connections
    MgErr acceptErr = 0;             // a listener's stored accept error
    MgErr result = 0;
    MagicCookie_t connCookie = 0;
    MagicCookie_t newConn = 0;
    int32_t ioThread = 0;
};

extern ThMutex gNCRights;
extern ThMutex gNCPBListRights;
extern ThMutex gNCCBListRights;
extern CookieJar<NConnInfo*> gNCJar;
extern CookieJar<NCParamBlock*> gNCParamJar;

// Holds gNCRights. Requests to the monitor made meanwhile go to its buffer
// at once without waiting; when it is full they wait in turn in a backlog,
// and the thread whose request did waits for it when its outermost hold
// ends, so that no thread waits for room in the monitor's buffer while the
// monitor may wait for gNCRights.
class NCRightsLock {
public:
    NCRightsLock();
    ~NCRightsLock();
    NCRightsLock(NCRightsLock const&) = delete;
    NCRightsLock& operator=(NCRightsLock const&) = delete;
};

// Runs call() again while it fails with EINTR, at most kNCMaxAttempts times.
template <typename Call>
int32_t NCRetryInterrupted(Call call) {
    int32_t r = -1;
    for (int32_t i = 0; i < kNCMaxAttempts; ++i) {
        r = call();
        if (r >= 0 || errnoGet() != EINTR)
            break;
    }
    return r;
}

NConnInfo* NCFindConn(MagicCookie_t conn);
MgErr NCNewConnection(int16_t kind, int32_t ioThread, NConnInfo** out);
// Gives back the cookie, the unread data and the record.
void NCReleaseConnection(NConnInfo* c);

// A block for c with a new cookie; with a positive time-out its occurrence
// and handler are ready to arm. Null when memory is short.
NCParamBlock* NCNewParamBlock(NConnInfo* c, int32_t timeout, uint16_t timeoutEvent);
// Sets the block's time-out; with a positive one, makes its occurrence and
// the handler for the calling thread ready. False when memory is short.
bool NCPrepareTimeout(NCParamBlock* pb, int32_t timeout, uint16_t timeoutEvent);
// Returns the block to the pool (no lock needed).
void NCFreeParamBlock(NCParamBlock* pb);
void NCArmTimeout(NCParamBlock* pb);
void NCDisarmTimeout(NCParamBlock* pb);
// Frees every pooled block with its occurrence and handlers, and every pooled record.
void NCFreePools();

// The platform's family for an address record (internet only).
int32_t NCFamily(NetAddr const* addr);
// Creates c's non-blocking socket of the family and registers it with the monitor.
MgErr NCNewNetObject(NConnInfo* c, int32_t family);
// Closes c at once: its pending operations complete with 66 and its record goes.
MgErr NCCloseLocked(NConnInfo* c);

// Asks the monitor for op on c's entry, after every request made before.
void NCNotify(NConnInfo* c, int32_t op);
// NCNotify of a watch or ignore request; a connection not yet registered with
// the monitor is registered before its first watch, and an ignore of one is
// nothing to do.
void NCWatch(NConnInfo* c, int32_t op);

// Completes the block's operation: disarms its time-out, releases its cookie
// and queues it for NCRunCallbacks.
void NCQueueCallback(NCParamBlock* pb, int32_t what, MgErr result);
// Calls the procedures of the queued completions, with no lock held: those of
// I/O-thread mode only, or all. Completions left for the user-interface
// thread make it run.
void NCRunCallbacks(bool ioOnly);
// Hands the processing of ready connections to the user-interface thread.
void NCWakeUserInterface();

// The monitor's callback of every connection; the argument is its cookie.
void NetLoopEvent(uintptr_t conn, int32_t events);
// The time-out handler of a parameter block (its cookie is the data).
void NCPBOccHandler(uintptr_t blockCookie);
// Handles c's ready flags: finishes connects, accepts, reads and writes.
void NCProcessConn(NConnInfo* c);
// A datagram read on c's pending block: 0, 55 or an error (Datagram).
MgErr NCReadFromLow(NConnInfo* c, NCParamBlock* pb);
