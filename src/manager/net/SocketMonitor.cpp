// The socket monitor loop.
//
// The watch list (entries, descriptors and what each entry watches) belongs
// to the monitor thread; it changes only while the monitor applies the
// transfer buffer, under the buffer's lock, so that DumpNotify can read it
// under the same lock. Entry 0 is the wake-up pipe's read end. Callbacks run
// with no lock of this module held.
#include "manager/net/SocketMonitor.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformSockets.h"
#include "platform/PlatformStatus.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/notify";
constexpr int32_t kInitialCapacity = 8;
// While start requests wait for room in the list, the monitor tries again this often.
constexpr int32_t kRetryMs = 10;

struct XferEntry {
    int32_t op;
    int32_t fd;
    NotifyCallback callback;
    uintptr_t arg;
};

struct NotifyEntry {
    NotifyCallback callback;
    uintptr_t arg;
};

struct NotifyList {
    int32_t capacity = 0;
    int32_t active = 0;
    NotifyEntry* entries = nullptr;
    int32_t* fds = nullptr;
    std::atomic<uint8_t>* watch = nullptr;  // kNotifyRead | kNotifyWrite | kNotifyException
    PlatformPollEntry* pollSet = nullptr;
    int32_t pipeRead = -1;
    int32_t pipeWrite = -1;
    ThThread thread = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> exited{false};

    ThMutex xferLock = nullptr;  // "Net Xfer"
    // The first kNotifyXferEntries come from any thread; the monitor's own
    // requests may follow them.
    std::vector<XferEntry> xfer;
    bool selfPending = false;  // the monitor queued requests during its walk
    bool retry = false;        // starts wait for room in the list
    // The monitor waits in poll; a request then wakes it once through the
    // pipe. While it does not, it applies the buffer before it waits.
    bool waiting = false;
    bool woken = false;

    NotifyList* nextAbandoned = nullptr;
};

std::atomic<NotifyList*> gEvt{nullptr};
// Lists left to monitor threads that did not stop; never freed.
NotifyList* s_abandoned = nullptr;
thread_local NotifyList* t_monitorOf = nullptr;

// The watch list's arrays, in the memory zone.
struct Arrays {
    NotifyEntry* entries = nullptr;
    int32_t* fds = nullptr;
    std::atomic<uint8_t>* watch = nullptr;
    PlatformPollEntry* pollSet = nullptr;

    void Free() {
        for (void* p : {static_cast<void*>(entries), static_cast<void*>(fds), static_cast<void*>(watch),
                        static_cast<void*>(pollSet)}) {
            if (p)
                DSDisposePtr(static_cast<UPtr>(p));
        }
        *this = Arrays{};
    }
    bool Allocate(int32_t n) {
        auto size = [n](size_t each) { return static_cast<uint32_t>(each * static_cast<size_t>(n)); };
        entries = reinterpret_cast<NotifyEntry*>(DSNewPClr(size(sizeof(NotifyEntry))));
        fds = reinterpret_cast<int32_t*>(DSNewPClr(size(sizeof(int32_t))));
        UPtr w = DSNewPClr(size(sizeof(std::atomic<uint8_t>)));
        if (w) {
            watch = reinterpret_cast<std::atomic<uint8_t>*>(w);
            for (int32_t i = 0; i < n; ++i)
                new (&watch[i]) std::atomic<uint8_t>(0);
        }
        pollSet = reinterpret_cast<PlatformPollEntry*>(DSNewPClr(size(sizeof(PlatformPollEntry))));
        if (entries && fds && watch && pollSet)
            return true;
        Free();
        return false;
    }
};

void FreeList(NotifyList* l) {
    Arrays{l->entries, l->fds, l->watch, l->pollSet}.Free();
    if (l->pipeRead >= 0)
        PlatformPipeClose(l->pipeRead);
    if (l->pipeWrite >= 0)
        PlatformPipeClose(l->pipeWrite);
    ThMutexDestroy(l->xferLock);
    delete l;
}

void WakeMonitor(NotifyList* l) {
    unsigned char byte = 1;
    // A full pipe already wakes the monitor.
    PlatformPipeWrite(l->pipeWrite, &byte, 1);
}

int32_t FindEntry(NotifyList const* l, NotifyCallback callback, uintptr_t arg) {
    for (int32_t i = 1; i < l->active; ++i) {
        if (l->entries[i].callback == callback && l->entries[i].arg == arg)
            return i;
    }
    return -1;
}

void RemoveEntry(NotifyList* l, int32_t i) {
    for (int32_t j = i + 1; j < l->active; ++j) {
        l->entries[j - 1] = l->entries[j];
        l->fds[j - 1] = l->fds[j];
        l->watch[j - 1].store(l->watch[j].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    --l->active;
}

// Makes room for `needed` entries, doubling the capacity; false when the
// arrays cannot grow (the old ones stay in use).
bool Grow(NotifyList* l, int32_t needed) {
    int32_t capacity = l->capacity;
    while (capacity < needed)
        capacity *= 2;
    Arrays a;
    if (!a.Allocate(capacity)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "AdjustNotifyList:  failed to allocate new event list structures";
        return false;
    }
    for (int32_t i = 0; i < l->active; ++i) {
        a.entries[i] = l->entries[i];
        a.fds[i] = l->fds[i];
        a.watch[i].store(l->watch[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    Arrays{l->entries, l->fds, l->watch, l->pollSet}.Free();
    l->entries = a.entries;
    l->fds = a.fds;
    l->watch = a.watch;
    l->pollSet = a.pollSet;
    l->capacity = capacity;
    return true;
}

void ChangeWatch(NotifyList* l, XferEntry const& r) {
    static char const* const kNoMatch[] = {"AdjustNotifyList: watch read without matching event",
                                           "AdjustNotifyList: watch write without matching event",
                                           "AdjustNotifyList: ignore read without matching event",
                                           "AdjustNotifyList: ignore write without matching event"};
    int32_t i = FindEntry(l, r.callback, r.arg);
    if (i < 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << kNoMatch[r.op];
        return;
    }
    uint8_t bit = (r.op == kNotifyWatchRead || r.op == kNotifyIgnoreRead) ? kNotifyRead : kNotifyWrite;
    if (r.op <= kNotifyWatchWrite)
        l->watch[i].fetch_or(bit, std::memory_order_relaxed);
    else
        l->watch[i].fetch_and(static_cast<uint8_t>(~bit), std::memory_order_relaxed);
}

// Applies the transfer buffer (on the monitor thread, under the buffer's
// lock). Starts that find no room stay queued, with every request behind
// them, for the next pass.
void AdjustLocked(NotifyList* l) {
    std::vector<XferEntry>& x = l->xfer;
    int32_t starts = 0;
    for (XferEntry& r : x) {
        if (r.op == kNotifyStop) {
            int32_t i = FindEntry(l, r.callback, r.arg);
            if (i < 0)
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "AdjustNotifyList: delete without matching event";
            else
                RemoveEntry(l, i);
            r.op = kNotifyCancelled;
        } else if (r.op == kNotifyStart) {
            ++starts;
        }
    }
    if (l->active + starts > l->capacity)
        Grow(l, l->active + starts);
    size_t done = 0;
    for (; done < x.size(); ++done) {
        XferEntry const& r = x[done];
        if (r.op >= kNotifyWatchRead && r.op <= kNotifyIgnoreWrite) {
            ChangeWatch(l, r);
        } else if (r.op == kNotifyStart) {
            if (l->active == l->capacity)
                break;
            int32_t i = l->active++;
            l->entries[i] = {r.callback, r.arg};
            l->fds[i] = r.fd;
            l->watch[i].store(0, std::memory_order_relaxed);
        } else if (r.op != kNotifyCancelled && r.op != kNotifyStop) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "AdjustNotifyList: unknown op " << r.op << ", index " << static_cast<int32_t>(done)
                << ": arg=" << reinterpret_cast<void const*>(r.arg);
        }
    }
    x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(done));
    l->retry = !x.empty();
    l->selfPending = false;
}

void AdjustNotifyList(NotifyList* l) {
    ThMutexLock lock(l->xferLock);
    AdjustLocked(l);
}

// Before a wait: applies what came while the monitor was busy, then lets
// the next request wake it.
void StartWaiting(NotifyList* l) {
    ThMutexLock lock(l->xferLock);
    if (!l->xfer.empty() || l->selfPending)
        AdjustLocked(l);
    l->waiting = true;
    l->woken = false;
}

void StopWaiting(NotifyList* l) {
    ThMutexLock lock(l->xferLock);
    l->waiting = false;
}

bool HasInvalidDescriptor(NotifyList const* l) {
    for (int32_t i = 0; i < l->active; ++i) {
        if (l->pollSet[i].revents & kPlatformPollInvalid)
            return true;
    }
    return false;
}

// Only after AdjustNotifyList, which may have moved the entries.
bool HasClosedDescriptor(NotifyList const* l) {
    for (int32_t i = 1; i < l->active; ++i) {
        if (l->watch[i].load(std::memory_order_relaxed) && !PlatformDescriptorIsOpen(l->fds[i]))
            return true;
    }
    return false;
}

// A failed wait: reports, and stops watching descriptors that are no longer open.
void DropBadDescriptors(NotifyList* l, int32_t sysErr) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "NetLoop: select: sysErr = " << sysErr << " \"" << std::strerror(sysErr) << "\" " << l->active
        << " active zov:";
    for (int32_t i = 1; i < l->active; ++i) {
        bool bad = !PlatformDescriptorIsOpen(l->fds[i]);
        if (bad)
            l->watch[i].store(0, std::memory_order_relaxed);
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "\t  fd = " << l->fds[i] << ", arg = " << reinterpret_cast<void const*>(l->entries[i].arg)
            << (bad ? "[bad]" : "");
    }
}

// Calls the callbacks of the ready entries.
void Dispatch(NotifyList* l, int32_t ready) {
    for (int32_t i = 1; i < l->active && ready > 0 && l->running.load(); ++i) {
        int32_t events = l->pollSet[i].revents & (kNotifyRead | kNotifyWrite | kNotifyException);
        if (!events)
            continue;
        --ready;
        // A condition fires once per watch request.
        l->watch[i].fetch_and(static_cast<uint8_t>(~events), std::memory_order_relaxed);
        NotifyEntry e = l->entries[i];
        e.callback(e.arg, events);
    }
}

int32_t NetLoop(void* argument) {
    auto* l = static_cast<NotifyList*>(argument);
    t_monitorOf = l;
    ThThreadSetPriority(ThThreadGetCurrent(), kThVeryHigh);
    while (l->running.load()) {
        StartWaiting(l);
        for (int32_t i = 0; i < l->active; ++i) {
            uint8_t w = l->watch[i].load(std::memory_order_relaxed);
            l->pollSet[i].fd = w ? l->fds[i] : -1;
            l->pollSet[i].events = w;
        }
        bool retry = l->retry;
        int32_t n = PlatformPoll(l->pollSet, l->active, retry ? kRetryMs : -1);
        int32_t sysErr = n < 0 ? errnoGet() : 0;
        StopWaiting(l);
        if (!l->running.load())
            break;
        if (n > 0 && HasInvalidDescriptor(l)) {
            // Usually a socket closed while its stop request was on its way:
            // the stop removes it. Whatever is left is a failed wait.
            AdjustNotifyList(l);
            if (HasClosedDescriptor(l))
                DropBadDescriptors(l, EBADF);
            continue;
        }
        if (n == 0) {
            if (!retry)
                DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "NetLoop: select: timed out?";
        } else if (n < 0) {
            if (sysErr != EINTR)
                DropBadDescriptors(l, sysErr);
            AdjustNotifyList(l);
            continue;
        }
        if (n > 0 && (l->pollSet[0].revents & kPlatformPollRead)) {
            // Requests first: a condition that holds now is seen again by the
            // next wait, so nothing fires for a watch already ignored or
            // stopped.
            unsigned char byte;
            PlatformPipeRead(l->pipeRead, &byte, 1);
            AdjustNotifyList(l);
            continue;
        }
        if (n > 0)
            Dispatch(l, n);
        if (l->selfPending || l->retry)
            AdjustNotifyList(l);
    }
    l->exited.store(true);
    return 0;
}

// A watch the list holds already, with no request for its entry waiting:
// the request would change nothing (a condition fires once however often it
// is asked for). The monitor may be clearing the bit for a condition that
// has just fired; that firing then answers the request.
bool AlreadyWatched(NotifyList const* l, XferEntry const& r) {
    if (r.op != kNotifyWatchRead && r.op != kNotifyWatchWrite)
        return false;
    for (XferEntry const& q : l->xfer) {
        if (q.callback == r.callback && q.arg == r.arg && q.op != kNotifyCancelled)
            return false;
    }
    int32_t const i = FindEntry(l, r.callback, r.arg);
    uint8_t const bit = r.op == kNotifyWatchRead ? kNotifyRead : kNotifyWrite;
    return i >= 0 && (l->watch[i].load(std::memory_order_relaxed) & bit);
}

// One attempt at appending a request: a stop first cancels what the monitor
// has not seen yet. bogusError when the buffer has no room.
MgErr PostOnce(NotifyList* l, XferEntry const& r) {
    ThMutexLock lock(l->xferLock);
    std::vector<XferEntry>& x = l->xfer;
    if (r.op == kNotifyStop) {
        for (auto it = x.rbegin(); it != x.rend(); ++it) {
            if (it->callback != r.callback || it->arg != r.arg || it->op == kNotifyCancelled)
                continue;
            if (it->op == kNotifyStop) {
                DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "StopNotify called twice for the same event";
                return mgNoErr;
            }
            bool wasStart = it->op == kNotifyStart;
            it->op = kNotifyCancelled;
            if (wasStart)
                return mgNoErr;  // the monitor never saw it
        }
    }
    if (AlreadyWatched(l, r))
        return mgNoErr;
    if (t_monitorOf == l) {
        try {
            x.push_back(r);
        } catch (std::bad_alloc const&) {
            return bogusError;
        }
        l->selfPending = true;
        return mgNoErr;
    }
    if (x.size() >= static_cast<size_t>(kNotifyXferEntries))
        return bogusError;
    x.push_back(r);  // within the reserved room
    if (l->waiting && !l->woken) {
        l->woken = true;
        WakeMonitor(l);
    }
    return mgNoErr;
}

char const* FullText(int32_t op) {
    switch (op) {
    case kNotifyStart:
        return "StartNotify: Xfer buffer full";
    case kNotifyStop:
        return "StopNotify:  Xfer buffer full";
    default:
        return "ChangeNotify:\t Xfer buffer full";
    }
}

// Frees the lists of abandoned monitor threads that have ended since.
void ReapAbandoned() {
    for (NotifyList** pp = &s_abandoned; NotifyList* l = *pp;) {
        if (l->exited.load() && !ThThreadIsReady(l->thread)) {
            *pp = l->nextAbandoned;
            ThThreadDestroy(l->thread);
            FreeList(l);
        } else {
            pp = &l->nextAbandoned;
        }
    }
}

}  // namespace

MgErr PostNotify(int32_t op, int32_t fd, NotifyCallback callback, uintptr_t arg, int32_t waitMs, bool report) {
    bool known = (op >= kNotifyWatchRead && op <= kNotifyIgnoreWrite) || op == kNotifyStart || op == kNotifyStop;
    NotifyList* l = gEvt.load();
    if (!known || !l)
        return mgArgErr;
    XferEntry const r{op, fd, callback, arg};
    uint32_t start = MilliSecs();
    for (;;) {
        MgErr err = PostOnce(l, r);
        if (err != bogusError)
            return err;
        // Only the monitor makes room; its own requests find none only when memory is short.
        if (t_monitorOf == l || !l->running.load() || MillisecCmp(MilliSecs(), start) >= waitMs)
            break;
        taskDelay(1);
    }
    if (report)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << FullText(op);
    return bogusError;
}

bool NotifyOnMonitorThread() {
    NotifyList* l = t_monitorOf;
    return l && l == gEvt.load();
}

extern "C" {

MgErr InitNotify(void) {
    if (gEvt.load())
        return mgNoErr;
    ReapAbandoned();
    auto* l = new (std::nothrow) NotifyList;
    if (!l)
        return mFullErr;
    Arrays a;
    bool ok = ThMutexCreate(&l->xferLock, "Net Xfer") == mgNoErr && a.Allocate(kInitialCapacity);
    if (ok) {
        try {
            l->xfer.reserve(kNotifyXferEntries);
        } catch (std::bad_alloc const&) {
            ok = false;
        }
    }
    l->entries = a.entries;
    l->fds = a.fds;
    l->watch = a.watch;
    l->pollSet = a.pollSet;
    if (!ok) {
        FreeList(l);
        return mFullErr;
    }
    l->capacity = kInitialCapacity;
    int32_t pipeFds[2];
    if (PlatformPipeCreate(pipeFds) < 0) {
        int32_t e = errnoGet();
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "InitNotify: pipe: err = " << e << ", " << std::strerror(e);
        FreeList(l);
        return mFullErr;
    }
    l->pipeRead = pipeFds[0];
    l->pipeWrite = pipeFds[1];
    l->entries[0] = {nullptr, 0};
    l->fds[0] = l->pipeRead;
    l->watch[0].store(kNotifyRead);
    l->active = 1;
    l->running.store(true);
    gEvt.store(l);
    MgErr err = ThThreadCreate(&l->thread, NetLoop, l, "Zembrol Socket Monitor Thread");
    if (err) {
        gEvt.store(nullptr);
        FreeList(l);
    }
    return err;
}

MgErr StartNotify(int32_t fd, NotifyCallback callback, uintptr_t arg) {
    return PostNotify(kNotifyStart, fd, callback, arg, kNotifyXferWaitMs, true);
}

MgErr StopNotify(NotifyCallback callback, uintptr_t arg) {
    return PostNotify(kNotifyStop, -1, callback, arg, kNotifyXferWaitMs, true);
}

MgErr ChangeNotify(NotifyCallback callback, uintptr_t arg, int32_t op) {
    if (op < kNotifyWatchRead || op > kNotifyIgnoreWrite)
        return mgArgErr;
    return PostNotify(op, -1, callback, arg, kNotifyXferWaitMs, true);
}

bool ShutdownNotify(void) {
    ReapAbandoned();
    NotifyList* l = gEvt.load();
    if (!l)
        return true;
    bool stopped = true;
    if (l->thread) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Shutting down net loop thread";
        l->running.store(false);
        WakeMonitor(l);
        uint32_t start = MilliSecs();
        // Until the loop has ended and its thread has returned.
        while (!l->exited.load() || ThThreadIsReady(l->thread)) {
            if (MillisecCmp(MilliSecs(), start) >= kNotifyShutdownWaitMs) {
                stopped = l->exited.load();
                break;
            }
            taskDelay(1);
        }
        if (!stopped)
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Event loop not responding, continuing...";
    }
    gEvt.store(nullptr);
    if (!stopped) {
        // The thread may still use its list: it is left allocated.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "ShutdownNotify: net loop thread still running; its structures are left to it";
        l->nextAbandoned = s_abandoned;
        s_abandoned = l;
        return false;
    }
    ThThreadDestroy(l->thread);
    FreeList(l);
    return true;
}

void DumpNotify(void) {
    NotifyList* l = gEvt.load();
    if (!l)
        return;
    ThMutexLock lock(l->xferLock);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Xfer: " << static_cast<int32_t>(l->xfer.size()) << " entries";
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "Xevt: " << l->active << " out of " << l->capacity << " active ";
    for (int32_t i = 0; i < l->active; ++i) {
        uint8_t w = l->watch[i].load(std::memory_order_relaxed);
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "\t  fd=" << l->fds[i] << ", cb=" << reinterpret_cast<void const*>(l->entries[i].callback)
            << ", arg=" << reinterpret_cast<void const*>(l->entries[i].arg) << ", watching events: \""
            << ((w & kNotifyRead) ? " read" : "") << ((w & kNotifyWrite) ? " write" : "") << " \"";
    }
}

}  // extern "C"
