// Occurrences, their handlers, thread groups, the timer thread and the
// interrupt queue.
//
// Locks, always taken in this order: gTimerOccMutex (the timed-occurrence
// list), gOccMutex (records, handler lists, fired lists, groups),
// gTimedHdlrMutex (the handler time-out list). No lock is held while a
// handler's callback runs; only the group wake-up procedures run under
// gOccMutex.
#include "manager/threads/OccurrenceManager.h"

#include <new>

#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/occurmgr";

// The counts of a fresh occurrence and a fresh handler both start here, so equal counts mean that
// no firing is left to consume.
constexpr uint32_t kNeverFired = 2;

enum : uint32_t {
    kOnTimeoutList = 1,
    kTimedOut = 2,       // timed out, or its occurrence is gone
    kCalledAtOnce = 4,   // the last registration ran the callback at once
    kStrict = 8          // each call consumes exactly one firing
};

// Fire counts and seen counts step by one and never come back to "never fired".
uint32_t NextCount(uint32_t n) {
    // The first firing takes 2 to 3. After 0xFFFFFFFF the count wraps to 0, then 1, and from 1 it
    // goes straight to 3.
    ++n;
    return n == kNeverFired ? n + 1 : n;
}

// Times never hold 0 (0 means none).
uint32_t NonZeroTime(uint32_t t) { return t ? t : 1; }

bool Later(uint32_t a, uint32_t b) { return MillisecCmp(a, b) > 0; }

// A node of an intrusive doubly linked list; owner is the record it belongs to.
template <typename T>
struct Link {
    T* owner = nullptr;
    Link* prev = nullptr;
    Link* next = nullptr;
    uint32_t time = 0;
    // Tells a node on no list from the only node of a list, whose prev and next are both null too.
    bool listed = false;
};

// The links live inside the records and the list frees nothing, so a record must leave its lists
// before it is deleted. InsertBefore does not test listed: a node has to be off the list when it
// goes in.
template <typename T>
class LinkList {
public:
    Link<T>* First() const { return m_head; }
    Link<T>* Last() const { return m_tail; }

    // Inserts before pos (at the end when pos is null).
    void InsertBefore(Link<T>* pos, Link<T>* l) {
        l->next = pos;
        // With a null pos the old tail becomes the predecessor. In an empty list that is null as
        // well, and the next two lines then set both head and tail to l.
        l->prev = pos ? pos->prev : m_tail;
        (l->prev ? l->prev->next : m_head) = l;
        (pos ? pos->prev : m_tail) = l;
        l->listed = true;
    }
    void PushFront(Link<T>* l) { InsertBefore(m_head, l); }
    void Remove(Link<T>* l) {
        // Lets Unbind, DeallocOccur and OccurCancelTimer remove a link without first asking
        // whether it is on a list.
        if (!l->listed)
            return;
        (l->prev ? l->prev->next : m_head) = l->next;
        (l->next ? l->next->prev : m_tail) = l->prev;
        l->prev = l->next = nullptr;
        l->listed = false;
    }
    T* PopFront() {
        Link<T>* l = m_head;
        if (!l)
            return nullptr;
        Remove(l);
        return l->owner;
    }

private:
    Link<T>* m_head = nullptr;
    Link<T>* m_tail = nullptr;
};

struct OccHdlrRec;

struct OccRec {
    uint32_t fireCount = kNeverFired;
    LinkList<OccHdlrRec> handlers;  // through each handler's occLink
    Occurrence cookie = 0;
    Link<OccRec> timer;             // time: when OccurAtTime fires it

    OccRec() { timer.owner = this; }
};

struct OccHdlrRec {
    bool waiting = false;  // armed, waiting for its occurrence
    bool fired = false;    // on its group's fired list
    Occurrence occurrence = 0;
    // Register compares this with the occurrence's fireCount; a difference means firings this
    // handler has not consumed yet.
    uint32_t seenCount = kNeverFired;
    OccHdlrProc callback = nullptr;
    uintptr_t data = 0;
    uint32_t flags = 0;
    // Index of the fired list the handler goes to. Outside kOccAnyThreadGroup, Register sets it to
    // the registering thread's group before the handler is armed.
    int32_t group = 0;
    OccHandler cookie = 0;
    Link<OccHdlrRec> occLink;
    Link<OccHdlrRec> firedLink;
    Link<OccHdlrRec> timeoutLink;  // time: the deadline

    OccHdlrRec() { occLink.owner = firedLink.owner = timeoutLink.owner = this; }
};

constexpr int32_t kNumGroups = kOccAnyThreadGroup + 1;

struct GroupProc {
    ThreadGroupProc proc = nullptr;
    uintptr_t data = 0;
};

// EndOccurrences sets stop. The thread answers by clearing running as its last access to this
// record, and only after that may the deadline event be destroyed.
struct TimerThreadRec {
    ThThread thread = nullptr;
    ThTmoEvent* deadline = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
};

ThMutex gOccMutex = nullptr;
ThMutex gTimerOccMutex = nullptr;
ThMutex gTimedHdlrMutex = nullptr;
CookieJar<OccRec*> gOccurJar;
CookieJar<OccHdlrRec*> gOccHandlerJar;
std::atomic<bool> gOccUp{false};
LinkList<OccRec> gTimerOccurrences;
LinkList<OccHdlrRec> gHandlerTimeouts;
// A slot holding its own number is the root of a group; another value is the next step towards the
// root.
std::atomic<int32_t> thrGroupIndex[kThMaxThreads];
GroupProc thrGroupProc[kNumGroups];
LinkList<OccHdlrRec> gThreadHandler[kNumGroups];
// Handlers on each fired list, readable without the lock.
std::atomic<int32_t> gFiredCount[kNumGroups];
OccCountdownBlock* gAA = nullptr;
TimerThreadRec gOccTRec;
std::atomic<OccCfgFlagReader> gCfgFlagReader{nullptr};

// How long EndOccurrences waits for the timer thread.
constexpr int32_t kTimerStopWaitMs = 5000;
constexpr uint32_t kTimerStopPollMs = 10;

// The pointer stays usable while either gTimerOccMutex or gOccMutex is held, because DeallocOccur
// takes both before it deletes the record. That is why OccurAtTime can look up an occurrence under
// the timer mutex alone.
OccRec* FindOcc(Occurrence occ) {
    OccRec* o = nullptr;
    return gOccurJar.GetCookieInfo(occ, &o) == mgNoErr ? o : nullptr;
}

// Unlike an occurrence, a handler record is kept alive by gOccMutex only, the one lock
// DeallocOccurHdlr holds while deleting it.
OccHdlrRec* FindHdlr(OccHandler hdlr) {
    OccHdlrRec* h = nullptr;
    return gOccHandlerJar.GetCookieInfo(hdlr, &h) == mgNoErr ? h : nullptr;
}

// Holding mutex, runs f on the record find gives for id: mgArgErr while occurrences are down
// or when id names no record.
template <class Rec, class F>
MgErr WithRecord(ThMutex const& mutex, Rec* (*find)(MagicCookie_t), MagicCookie_t id, F f) {
    // Tested before the lock is taken, since the mutex handles are null before InitOccurrences and
    // after a completed EndOccurrences.
    if (!gOccUp.load())
        return mgArgErr;
    ThMutexLock lock(mutex);
    Rec* r = find(id);
    if (!r)
        return mgArgErr;
    f(r);
    return mgNoErr;
}

// 1 when the handler hdlr names has the flag; 0 otherwise and while occurrences are down.
int32_t HandlerHasFlag(OccHandler hdlr, uint32_t flag) {
    if (!gOccUp.load())
        return 0;
    ThMutexLock lock(gOccMutex);
    OccHdlrRec* h = FindHdlr(hdlr);
    return h && (h->flags & flag) ? 1 : 0;
}

// ---- under gOccMutex

// The flag changes only under gOccMutex, together with the link: a handler
// without it is on no list, and its removal needs no lock of the list.
void RemoveFromTimeouts(OccHdlrRec* h) {
    if (!(h->flags & kOnTimeoutList))
        return;
    ThMutexLock lock(gTimedHdlrMutex);
    gHandlerTimeouts.Remove(&h->timeoutLink);
    h->flags &= ~kOnTimeoutList;
}

void RemoveFromFired(OccHdlrRec* h) {
    // The count moves together with the link. Register leaves a fired handler's group alone, so
    // h->group still names the list the handler was put on.
    if (h->firedLink.listed) {
        gThreadHandler[h->group].Remove(&h->firedLink);
        gFiredCount[h->group].fetch_sub(1);
    }
    h->fired = false;
}

void Unbind(OccHdlrRec* h) {
    // The lookup fails when h is unbound or its occurrence is gone; in both cases occLink is
    // already on no list.
    if (OccRec* o = FindOcc(h->occurrence))
        o->handlers.Remove(&h->occLink);
    h->occurrence = 0;
}

// A firing consumed by a call: one (strict) or all.
void Consume(OccHdlrRec* h, OccRec* o) {
    // Example: a handler has seen 2 and its occurrence fired three times, so fireCount is 5. A
    // strict handler moves to 3 and has two firings left to consume; an ordinary one jumps to 5
    // and has none.
    if (h->flags & kStrict)
        h->seenCount = NextCount(h->seenCount);
    else
        h->seenCount = o->fireCount;
}

// Puts an armed handler on its group's fired list and wakes the group.
// True when it went to the thread-safe group, whose handlers the caller then
// runs with the locks released.
bool FireHandler(OccHdlrRec* h, bool timedOut) {
    // Arming is good for one firing: an unbound, unarmed or already fired handler is passed over.
    // For an unarmed one the raised fireCount still tells Register later that something was
    // missed.
    if (!h->occurrence || !h->waiting || h->fired)
        return false;
    h->waiting = false;
    h->fired = true;
    // Once the handler is fired its deadline must not count any more, and RunFiredHandlers relies
    // on it being off the time-out list.
    RemoveFromTimeouts(h);
    if (timedOut)
        h->flags |= kTimedOut;
    gThreadHandler[h->group].PushFront(&h->firedLink);
    gFiredCount[h->group].fetch_add(1);
    if (h->group != kOccAnyThreadGroup && thrGroupProc[h->group].proc)
        thrGroupProc[h->group].proc(thrGroupProc[h->group].data);
    return h->group == kOccAnyThreadGroup;
}

// Needs gOccMutex. The count rises even when no handler is armed. FireHandler leaves occLink
// alone, so following l->next during the walk is sound.
bool FireOccurrence(OccRec* o) {
    o->fireCount = NextCount(o->fireCount);
    bool anyThreadSafe = false;
    for (Link<OccHdlrRec>* l = o->handlers.First(); l; l = l->next)
        anyThreadSafe |= FireHandler(l->owner, false);
    return anyThreadSafe;
}

// ---- no lock held

void SetNullCallbackReport(bool armedOrFired) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << (armedOrFired ? "ARMED AND DANGEROUS! This occurrence is about to fire with a NULL callback proc!"
                         : "Setting NULL callback proc");
}

void Call(OccHdlrProc callback, uintptr_t data, OccHandler cookie) {
    if (callback)
        callback(data);
    else
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "NULL callback for occurrence handler " << DbgFmtCookie(cookie) << "; skipped call";
}

// Runs the group's fired handlers, last fired first, including those fired
// while its callbacks run. The count is read without the lock: a handler
// fired after it was read wakes the group again.
void RunFiredHandlers(int32_t group) {
    while (gFiredCount[group].load() != 0) {
        OccHdlrProc callback;
        uintptr_t data;
        OccHandler cookie;
        {
            ThMutexLock lock(gOccMutex);
            OccHdlrRec* h = gThreadHandler[group].PopFront();
            // Another thread of the group may have taken the last handler between the count check
            // and the lock.
            if (!h)
                return;
            gFiredCount[group].fetch_sub(1);
            // Off the time-out list already: FireHandler took it off, and a fired handler is not re-armed.
            h->waiting = false;
            // Cleared before the callback runs, so that the callback can register the handler
            // again; Register does nothing for a handler that is still marked fired.
            h->fired = false;
            // A time-out or a vanished occurrence is not a firing, so such a wake leaves seenCount
            // as it was.
            if (!(h->flags & kTimedOut)) {
                if (OccRec* o = FindOcc(h->occurrence))
                    Consume(h, o);
            }
            // Copied under the lock so that the call needs neither the lock nor the record, which
            // the callback may itself free through DeallocOccurHdlr.
            callback = h->callback;
            data = h->data;
            cookie = h->cookie;
        }
        Call(callback, data, cookie);
    }
}

// Turns entries queued by InterruptSafeOccur into ordinary Occur calls. It must be entered without
// gOccMutex, which Occur takes.
void DrainInterruptQueue() {
    OccCountdownBlock* block = gAA;
    if (!block || block->pending.load() == 0)
        return;
    for (OccCountdownBlock::Entry& e : block->queue) {
        uint32_t expected = OccCountdownBlock::kReady;
        // Only one thread wins the step from ready to busy, so two drains running together cannot
        // fire the same entry twice.
        if (!e.state.compare_exchange_strong(expected, OccCountdownBlock::kBusy))
            continue;
        // Read before the entry is marked free, because from then on another InterruptSafeOccur
        // may claim it and store its own occurrence.
        Occurrence occ = e.occurrence.load();
        e.state.store(OccCountdownBlock::kFree);
        block->pending.fetch_sub(1);
        Occur(occ);
    }
}

// Fires what is due, then sets the timer thread's next wake-up.
void TimerService() {
    uint32_t now = MilliSecs();
    bool anyThreadSafe = false;
    {
        ThMutexLock timerLock(gTimerOccMutex);
        ThMutexLock occLock(gOccMutex);
        while (Link<OccRec>* l = gTimerOccurrences.First()) {
            // An entry due exactly now is not later than now and fires in this pass. The list is
            // sorted by time, so the first later entry ends the loop.
            if (Later(l->time, now))
                break;
            gTimerOccurrences.Remove(l);
            l->time = 0;
            anyThreadSafe |= FireOccurrence(l->owner);
        }
        ThMutexLock hdlrLock(gTimedHdlrMutex);
        while (Link<OccHdlrRec>* l = gHandlerTimeouts.First()) {
            if (Later(l->time, now))
                break;
            OccHdlrRec* h = l->owner;
            gHandlerTimeouts.Remove(l);
            // Clearing the flag here makes RemoveFromTimeouts, called by FireHandler, return
            // before it tries to take gTimedHdlrMutex, which this thread already holds.
            h->flags &= ~kOnTimeoutList;
            if (FindHdlr(h->cookie) == h)
                anyThreadSafe |= FireHandler(h, true);
            else
                DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad occhandler in timeout list";
        }
        Link<OccRec>* nextOcc = gTimerOccurrences.First();
        Link<OccHdlrRec>* nextHdlr = gHandlerTimeouts.First();
        // Stays 0, meaning no deadline, when both lists are empty; otherwise it becomes the
        // earlier of the two heads. With heads at 1500 and 1000 the thread is set to wake at 1000.
        uint32_t next = 0;
        if (nextOcc && nextHdlr)
            next = Later(nextOcc->time, nextHdlr->time) ? nextHdlr->time : nextOcc->time;
        else if (nextOcc)
            next = nextOcc->time;
        else if (nextHdlr)
            next = nextHdlr->time;
        // Set while all three locks are held, so a service working from an older view of the lists
        // cannot overwrite a newer wake-up time.
        ThTmoEventSet(gOccTRec.deadline, next);
    }
    // The locks were released at the end of the block above, so thread-safe callbacks may call
    // back into this module.
    if (anyThreadSafe)
        RunFiredHandlers(kOccAnyThreadGroup);
}

// The deadline event starts without a deadline; the thread does not clear it
// again, which would lose one stored by a service that ran before it started.
int32_t OccTimerThread(void*) {
    ThThreadSetPriority(ThThreadGetCurrent(), HardWaitThreadLevel());
    for (;;) {
        if (gOccTRec.stop.load()) {
            // Must stay the last use of gOccTRec in this thread: EndOccurrences may destroy the
            // deadline event as soon as it reads false.
            gOccTRec.running.store(false);
            return 0;
        }
        ThTmoEventWait(gOccTRec.deadline);
        // The wake-up may be the one EndOccurrences sets to end the thread; the lists are then
        // left alone and the loop returns to the stop test.
        if (!gOccTRec.stop.load())
            TimerService();
    }
}

OccHandler NewHandler(Occurrence occ, OccHdlrProc callback, uintptr_t data, uint32_t flags, int32_t group) {
    if (!gOccUp.load())
        return 0;
    auto* h = new (std::nothrow) OccHdlrRec;
    if (!h)
        return 0;
    h->flags = flags;
    h->group = group;
    h->callback = callback;
    h->data = data;
    {
        ThMutexLock lock(gOccMutex);
        // The cookie has to exist before the handler is bound, because BindOccurHdlr finds the
        // record through it.
        h->cookie = gOccHandlerJar.NewCookie(h);
    }
    if (!h->cookie) {
        delete h;
        return 0;
    }
    // Without an occurrence the handler is created unbound and can be bound later. BindOccurHdlr
    // does its own report of a null callback, so only this branch needs one.
    if (!occ) {
        if (!callback)
            SetNullCallbackReport(false);
    } else if (BindOccurHdlr(h->cookie, occ, callback, data) != mgNoErr) {
        // The record now has a cookie, so it is freed through DeallocOccurHdlr, which disposes of
        // both, and not by a plain delete.
        DeallocOccurHdlr(h->cookie);
        return 0;
    }
    return h->cookie;
}

// Inserts an armed handler into the time-out list, after every entry whose
// deadline is not later; true when it became the earliest. A negative time-out
// waits for ever.
bool ArmTimeout(OccHdlrRec* h, int32_t timeoutMs) {
    ThMutexLock lock(gTimedHdlrMutex);
    Link<OccHdlrRec>* l = &h->timeoutLink;
    // Taken off first, since a handler that is registered again may still be listed with its old
    // deadline.
    gHandlerTimeouts.Remove(l);
    h->flags &= ~kOnTimeoutList;
    if (timeoutMs < 0)
        return false;
    l->time = NonZeroTime(MilliSecs() + static_cast<uint32_t>(timeoutMs));
    // The search starts at the tail. With deadlines 100, 200 and 200, a new 150 stops at 100 and
    // goes in right after it, while a new 200 goes to the end. When every entry is later, pos
    // becomes null and the new one goes to the front.
    Link<OccHdlrRec>* pos = gHandlerTimeouts.Last();
    while (pos && Later(pos->time, l->time))
        pos = pos->prev;
    gHandlerTimeouts.InsertBefore(pos ? pos->next : gHandlerTimeouts.First(), l);
    h->flags |= kOnTimeoutList;
    return gHandlerTimeouts.First() == l;
}

MgErr Register(OccHandler hdlr, int32_t ignorePrevious, bool withTimeout, int32_t timeoutMs) {
    if (!gOccUp.load())
        return mgArgErr;
    // The choice is made under gOccMutex and acted on after it is released, because both the
    // callbacks and TimerService need the locks free.
    enum { kNothing, kCallNow, kGone, kArmedEarliest } outcome = kNothing;
    OccHdlrProc callback = nullptr;
    uintptr_t data = 0;
    {
        ThMutexLock lock(gOccMutex);
        OccHdlrRec* h = FindHdlr(hdlr);
        if (!h)
            return mgArgErr;
        // Its call is already due and will still come, so this registration changes nothing.
        if (h->fired)
            return mgNoErr;
        callback = h->callback;
        data = h->data;
        OccRec* o = FindOcc(h->occurrence);
        // With no live occurrence nothing could ever wake the handler, so the callback runs at
        // once and the caller gets kOccGoneErr. HandlerTimedOut then answers 1.
        if (!o) {
            h->flags |= kTimedOut;
            outcome = kGone;
        } else {
            // A new registration waits afresh: an earlier timed-out wake is over.
            h->flags &= ~kTimedOut;
            // The callback follows the thread that registers: its group's fired list receives the
            // handler. Thread-safe handlers keep their own group.
            if (h->group != kOccAnyThreadGroup)
                h->group = ThreadGroupOf(ThThreadGetIndex(nullptr));
            // Skips the firings so far, which makes the counts equal, and the handler waits for
            // the next one.
            if (ignorePrevious)
                h->seenCount = o->fireCount;
            // A firing came while the handler was not armed. It is consumed and the callback runs
            // before Register returns, leaving the handler unarmed. A strict handler at 3 against
            // a count of 5 goes to 4, so its next registration is called at once too.
            if (h->seenCount != o->fireCount) {
                h->flags |= kCalledAtOnce;
                Consume(h, o);
                h->waiting = false;
                RemoveFromTimeouts(h);
                outcome = kCallNow;
            } else {
                h->waiting = true;
                if (!withTimeout)
                    h->flags &= ~kCalledAtOnce;
                else if (ArmTimeout(h, timeoutMs))
                    outcome = kArmedEarliest;
            }
        }
    }
    switch (outcome) {
    case kGone:
        Call(callback, data, hdlr);
        return kOccGoneErr;
    case kCallNow:
        Call(callback, data, hdlr);
        break;
    case kArmedEarliest:
        // The timer thread still sleeps until the old wake-up time; this pass gives it the new,
        // earlier one.
        TimerService();
        break;
    case kNothing:
        break;
    }
    return mgNoErr;
}

}  // namespace

std::atomic<bool> gHardWaitVeryHigh{false};
std::atomic<bool> gHardWaitTimeCritical{true};

void OccSetCfgFlagReader(OccCfgFlagReader reader) {
    gCfgFlagReader.store(reader);
}

void ReadHardWaitSettings() {
    if (OccCfgFlagReader read = gCfgFlagReader.load()) {
        // Each name is preceded by its length in one byte: \x10 for the 16 characters of the
        // first, \x14 for the 20 of the second. Without a reader both flags keep their present
        // values.
        read(reinterpret_cast<unsigned char const*>("\x10" "HardWaitVeryHigh"), &gHardWaitVeryHigh);
        read(reinterpret_cast<unsigned char const*>("\x14" "HardWaitTimeCritical"), &gHardWaitTimeCritical);
    }
    if (gHardWaitVeryHigh)
        gHardWaitTimeCritical = true;
}

int32_t HardWaitThreadLevel() {
    // The first flag wins whatever the second holds. With the initial values, false and true, the
    // result is kThVeryHigh.
    if (gHardWaitVeryHigh)
        return kThHigh;
    return gHardWaitTimeCritical ? kThVeryHigh : kThCritical;
}

int32_t ThreadGroupOf(int32_t slot) {
    if (slot < 0 || slot >= kThMaxThreads)
        return kOccAnyThreadGroup;
    // Example: if slot 5 holds 3 and slot 3 holds 3, both slots give group 3. The walk ends
    // because a root holds its own number.
    for (int32_t parent; (parent = thrGroupIndex[slot].load()) != slot;)
        slot = parent;
    return slot;
}

OccCountdownBlock* OccGetCountdownBlock() { return gAA; }

extern "C" {

Occurrence AllocOccur(void) {
    if (!gOccUp.load())
        return 0;
    auto* o = new (std::nothrow) OccRec;
    if (!o)
        return 0;
    ThMutexLock lock(gOccMutex);
    o->cookie = gOccurJar.NewCookie(o);
    if (!o->cookie) {
        delete o;
        return 0;
    }
    return o->cookie;
}

bool OccurrenceIsLive(Occurrence occ) { return occ && gOccurJar.IsACookie(occ); }

MgErr DeallocOccur(Occurrence occ) {
    if (!gOccUp.load())
        return mgArgErr;
    bool anyThreadSafe = false;
    {
        ThMutexLock timerLock(gTimerOccMutex);
        ThMutexLock lock(gOccMutex);
        OccRec* o = FindOcc(occ);
        if (!o)
            return mgArgErr;
        // The timer link is part of the record, so it must leave the timed list before the delete
        // below; this is what gTimerOccMutex is held for.
        gTimerOccurrences.Remove(&o->timer);
        while (Link<OccHdlrRec>* l = o->handlers.First()) {
            OccHdlrRec* h = l->owner;
            // Armed handlers are woken as timed out, so that nobody waits for an occurrence that
            // cannot fire. This has to come before h->occurrence is cleared, because FireHandler
            // refuses an unbound handler. The handlers themselves live on, unbound.
            anyThreadSafe |= FireHandler(h, true);
            o->handlers.Remove(&h->occLink);
            h->occurrence = 0;
        }
        gOccurJar.DisposeCookie(occ);
        delete o;
    }
    if (anyThreadSafe)
        RunFiredHandlers(kOccAnyThreadGroup);
    return mgNoErr;
}

OccHandler AllocOccurHdlr(Occurrence occ, OccHdlrProc callback, uintptr_t data) {
    // Group 0 is only a starting value: a handler cannot fire before Register arms it, and
    // Register sets the group first.
    return NewHandler(occ, callback, data, 0, 0);
}

OccHandler AllocOccurHdlrStrict(Occurrence occ, OccHdlrProc callback, uintptr_t data) {
    return NewHandler(occ, callback, data, kStrict, 0);
}

OccHandler AllocThreadSafeOccurHdlr(Occurrence occ, OccHdlrProc callback, uintptr_t data) {
    // This group is never replaced. The callback runs on whichever thread finds the handler fired,
    // as soon as that thread has released the locks.
    return NewHandler(occ, callback, data, 0, kOccAnyThreadGroup);
}

MgErr BindOccurHdlr(OccHandler hdlr, Occurrence occ, OccHdlrProc callback, uintptr_t data) {
    if (!hdlr || !gOccUp.load())
        return mgArgErr;
    bool reportNull = false;
    bool armedOrFired = false;
    {
        ThMutexLock lock(gOccMutex);
        OccHdlrRec* h = FindHdlr(hdlr);
        OccRec* o = FindOcc(occ);
        if (!h || (occ && !o))
            return mgArgErr;
        RemoveFromTimeouts(h);
        // Binding again to the same occurrence keeps seenCount, so the call can be used just to
        // change callback and data. An occ of 0 unbinds.
        if (h->occurrence != occ) {
            Unbind(h);
            if (o) {
                o->handlers.PushFront(&h->occLink);
                h->occurrence = occ;
            }
            // Firings of the new occurrence from before the binding count as unseen: if it stands
            // at 4, the next OnOccurrence without ignorePrevious runs the callback at once.
            h->seenCount = kNeverFired;
        }
        h->callback = callback;
        h->data = data;
        reportNull = !callback;
        armedOrFired = h->waiting || h->fired;
    }
    if (reportNull)
        SetNullCallbackReport(armedOrFired);
    return mgNoErr;
}

MgErr DeallocOccurHdlr(OccHandler hdlr) {
    return WithRecord(gOccMutex, FindHdlr, hdlr, [hdlr](OccHdlrRec* h) {
        // The time-out, handler and fired lists all point into the record, so each link has to go
        // before the delete.
        RemoveFromTimeouts(h);
        Unbind(h);
        RemoveFromFired(h);
        gOccHandlerJar.DisposeCookie(hdlr);
        delete h;
    });
}

MgErr Occur(Occurrence occ) {
    if (!occ || !gOccUp.load())
        return mgArgErr;
    bool anyThreadSafe;
    {
        ThMutexLock lock(gOccMutex);
        OccRec* o = FindOcc(occ);
        if (!o)
            return mgArgErr;
        anyThreadSafe = FireOccurrence(o);
    }
    if (anyThreadSafe)
        RunFiredHandlers(kOccAnyThreadGroup);
    return mgNoErr;
}

MgErr OnOccurrence(OccHandler hdlr, int32_t ignorePrevious) { return Register(hdlr, ignorePrevious, false, -1); }

MgErr OnOccurrenceWithTimeout(OccHandler hdlr, int32_t ignorePrevious, int32_t timeoutMs) {
    return Register(hdlr, ignorePrevious, true, timeoutMs);
}

MgErr CancelOnOccur(OccHandler hdlr) {
    return WithRecord(gOccMutex, FindHdlr, hdlr, [](OccHdlrRec* h) {
        // Marks all firings so far as seen; otherwise a later registration without ignorePrevious
        // would call back for one that came before the cancel.
        if (OccRec* o = FindOcc(h->occurrence))
            h->seenCount = o->fireCount;
        h->waiting = false;
        // Withdraws a call that is due but not yet taken off the fired list by RunFiredHandlers.
        RemoveFromFired(h);
        RemoveFromTimeouts(h);
    });
}

void FireOccurHdlr(OccHandler hdlr) {
    if (!gOccUp.load())
        return;
    bool anyThreadSafe = false;
    {
        ThMutexLock lock(gOccMutex);
        // Wakes the handler as if its time-out had passed: fireCount does not move and other
        // handlers of the occurrence notice nothing. An unarmed handler is left as it is.
        if (OccHdlrRec* h = FindHdlr(hdlr))
            anyThreadSafe = FireHandler(h, true);
    }
    if (anyThreadSafe)
        RunFiredHandlers(kOccAnyThreadGroup);
}

int32_t HandlerTimedOut(OccHandler hdlr) { return HandlerHasFlag(hdlr, kTimedOut); }

int32_t HandlerCalledImmediately(OccHandler hdlr) { return HandlerHasFlag(hdlr, kCalledAtOnce); }

MgErr OccurAtTime(Occurrence occ, uint32_t time) {
    if (!gOccUp.load())
        return mgArgErr;
    time = NonZeroTime(time);
    bool earliestChanged;
    {
        ThMutexLock lock(gTimerOccMutex);
        OccRec* o = FindOcc(occ);
        if (!o)
            return mgArgErr;
        Link<OccRec>* l = &o->timer;
        if (l->listed && l->time == time)
            return mgNoErr;
        Link<OccRec>* first = gTimerOccurrences.First();
        // The new time still fits between both neighbours, so the entry stays in place: between
        // 100 and 300, a move from 200 to 250 only changes the time.
        if (l->listed && l->prev && !Later(l->prev->time, time) && l->next && Later(l->next->time, time)) {
            l->time = time;
        } else {
            gTimerOccurrences.Remove(l);
            l->time = time;
            // Before the first entry whose time is not earlier: the newest first among equals.
            Link<OccRec>* pos = gTimerOccurrences.First();
            while (pos && MillisecCmp(pos->time, time) < 0)
                pos = pos->next;
            gTimerOccurrences.InsertBefore(pos, l);
        }
        // The second test covers an entry that was first and stays first: moved from 100 to 150
        // ahead of one at 200, the head is the same but the wake-up time is not.
        earliestChanged = gTimerOccurrences.First() != first || first == l;
    }
    if (earliestChanged)
        TimerService();
    return mgNoErr;
}

MgErr OccurCancelTimer(Occurrence occ) {
    return WithRecord(gTimerOccMutex, FindOcc, occ, [](OccRec* o) {
        // The timer thread is not told. At worst it wakes at the old time, finds nothing due and
        // sets its next wake-up from what is left.
        gTimerOccurrences.Remove(&o->timer);
        o->timer.time = 0;
    });
}

MgErr InterruptSafeOccur(Occurrence occ) {
    // Works with atomics alone, taking no lock and allocating nothing; the handlers are fired
    // later, when OccurProcessGroup drains the queue.
    OccCountdownBlock* block = gAA;
    if (!block)
        return mgArgErr;
    // Counted before the claim, so that a drain never misses a ready entry.
    block->pending.fetch_add(1);
    for (int32_t i = 0; i < kOccInterruptQueueSize; ++i) {
        OccCountdownBlock::Entry& e = block->queue[i];
        uint32_t state = e.state.load();
        if (state == OccCountdownBlock::kReady && e.occurrence.load() == occ) {
            // Already pending: the drain that takes the entry fires it after this call.
            block->pending.fetch_sub(1);
            return mgNoErr;
        }
        // Going from free to busy reserves the entry, and a caller that loses the race moves on to
        // the next one.
        if (state != OccCountdownBlock::kFree || !e.state.compare_exchange_strong(state, OccCountdownBlock::kBusy))
            continue;
        e.occurrence.store(occ);
        // Stored last, so that a drain which sees the entry ready also sees its occurrence.
        e.state.store(OccCountdownBlock::kReady);
        // Entries are searched from 0, so reaching this index means the earlier ones were in use
        // when tried. The registered countdown, if there is one, is then set to 0.
        if (i >= kOccQueueNearlyFull) {
            if (uint32_t* reg = block->countdown.load())
                std::atomic_ref<uint32_t>(*reg).store(0);
        }
        return mgNoErr;
    }
    // No entry was free, so the count taken at the start is given back; otherwise
    // OccurGroupHasWork would go on reporting work.
    block->pending.fetch_sub(1);
    return kOccQueueFullErr;
}

int32_t ThreadGroupMerge(int32_t slot, int32_t otherSlot) {
    if (slot < 0 || slot >= kThMaxThreads || otherSlot < 0 || otherSlot >= kThMaxThreads)
        return 1;
    ThMutexLock lock(gOccMutex);
    // Storing the root of the other slot, never the slot itself, keeps the chains free of loops.
    // If 5 already leads to 3, merging 3 with 5 just stores 3 in slot 3 again.
    thrGroupIndex[slot].store(ThreadGroupOf(otherSlot));
    return 0;
}

int32_t ThreadGroupSetProc(int32_t slot, ThreadGroupProc proc, uintptr_t data) {
    if (slot < 0 || slot >= kThMaxThreads)
        return 1;
    ThMutexLock lock(gOccMutex);
    // The procedure belongs to the root as it is now. Once that slot is merged into another group,
    // the other root's procedure is the one called.
    GroupProc& g = thrGroupProc[ThreadGroupOf(slot)];
    g.proc = proc;
    g.data = data;
    return 0;
}

void OccurProcessCurrentGroup(void) { OccurProcessGroup(ThreadGroupOf(ThThreadGetIndex(nullptr))); }

void OccurProcessGroup(int32_t group) {
    // Also keeps out group numbers beyond the arrays, which RunFiredHandlers would index
    // unchecked.
    if (!OccurGroupHasWork(group))
        return;
    // Drained first, so that handlers fired by queued occurrences are run by the very next step if
    // they belong to this group.
    DrainInterruptQueue();
    RunFiredHandlers(group);
}

int32_t OccurGroupHasWork(int32_t group) {
    if (!gOccUp.load() || group < 0 || group >= kNumGroups)
        return 0;
    return gFiredCount[group].load() > 0 || (gAA && gAA->pending.load() > 0) ? 1 : 0;
}

MgErr InitOccurrences(void) {
    if (gOccUp.load())
        return mgNoErr;
    // From here each creation step runs only if the ones before it succeeded, and the first error
    // is kept for the common clean-up below.
    MgErr err = ThMutexCreate(&gOccMutex, "OccMutex");
    if (!err)
        err = ThMutexCreate(&gTimerOccMutex, "TimerOccMutex");
    if (!err)
        err = ThMutexCreate(&gTimedHdlrMutex, "gTimedHdlrMutex");
    if (!err)
        err = gOccurJar.Create();
    if (!err)
        err = gOccHandlerJar.Create();
    if (!err) {
        gAA = new (std::nothrow) OccCountdownBlock{};
        if (!gAA)
            err = mFullErr;
    }
    for (int32_t slot = 0; slot < kThMaxThreads; ++slot)
        thrGroupIndex[slot].store(slot);
    for (int32_t g = 0; g < kNumGroups; ++g) {
        thrGroupProc[g] = GroupProc{};
        gFiredCount[g].store(0);
    }
    ReadHardWaitSettings();
    if (!err)
        err = ThTmoEventCreate(&gOccTRec.deadline);
    if (!err) {
        gOccTRec.stop.store(false);
        // Set before the thread exists; set afterwards, it could overwrite the false that the
        // thread stores on leaving.
        gOccTRec.running.store(true);
        gOccUp.store(true);
        err = ThThreadCreate(&gOccTRec.thread, OccTimerThread, nullptr, "Zembrol Occurrence Thread");
        if (err) {
            gOccUp.store(false);
            gOccTRec.running.store(false);
        }
    }
    // A failure at any step drops everything made so far and sets the handles back to null.
    if (err) {
        ThTmoEventDestroy(gOccTRec.deadline);
        gOccTRec.deadline = nullptr;
        delete gAA;
        gAA = nullptr;
        gOccHandlerJar.Dispose();
        gOccurJar.Dispose();
        for (ThMutex* m : {&gTimedHdlrMutex, &gTimerOccMutex, &gOccMutex}) {
            ThMutexDestroy(*m);
            *m = nullptr;
        }
    }
    return err;
}

void EndOccurrences(void) {
    if (!gOccUp.load())
        return;
    struct Leftovers {
        BaseCookieJar const& jar;
        char const* what;
        MgErr (*dealloc)(MagicCookie_t);
    };
    // Done while gOccUp is still true, because both dealloc functions refuse to work once it is
    // false. Occurrences go first, so handlers still waiting on them are woken as timed out before
    // they are freed themselves.
    for (Leftovers const& l : {Leftovers{gOccurJar, " leftover occurrences", DeallocOccur},
                               Leftovers{gOccHandlerJar, " leftover occurrence handlers", DeallocOccurHdlr}}) {
        CookieArray cookies;
        l.jar.GetCookies(cookies);
        if (cookies.Size() > 0) {
            DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
                << "EndOccurrences: " << static_cast<int>(cookies.Size()) << l.what;
            for (int32_t i = 0; i < cookies.Size(); ++i)
                l.dealloc(cookies[i]);
        }
    }
    gOccTRec.stop.store(true);
    // Brings the sleeping thread round to its stop test within about a millisecond. The flag is
    // set first, so that the woken thread finds it.
    ThTmoEventSet(gOccTRec.deadline, NonZeroTime(MilliSecs() + 1));
    uint32_t start = MilliSecs();
    // Polls every 10 ms and gives up after 5000 ms.
    for (uint32_t now = start; gOccTRec.running.load() && MillisecCmp(now, start) < kTimerStopWaitMs;)
        now = ThSleepUntil(now + kTimerStopPollMs, now);
    gOccUp.store(false);
    if (gOccTRec.running.load()) {
        // Its records stay allocated: the thread may still use them.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "EndOccurrences: occurrence thread not responding";
        return;
    }
    ThThreadDestroy(gOccTRec.thread);
    gOccTRec.thread = nullptr;
    ThTmoEventDestroy(gOccTRec.deadline);
    gOccTRec.deadline = nullptr;
    // The thread is gone by now, so no service can still be holding these locks or using the jars
    // and the block freed below.
    for (ThMutex* m : {&gTimedHdlrMutex, &gTimerOccMutex, &gOccMutex}) {
        ThMutexDestroy(*m);
        *m = nullptr;
    }
    gOccHandlerJar.Dispose();
    gOccurJar.Dispose();
    delete gAA;
    gAA = nullptr;
}

}  // extern "C"
