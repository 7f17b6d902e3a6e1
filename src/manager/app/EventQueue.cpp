#include "manager/app/EventQueue.h"

#include <cstddef>
#include <cstring>

#include "manager/app/WindowManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/eventq";

// Data words of a procedure call.
enum { kProc = 0, kFirstArg = 1, kArgCount = 4, kTest = 5 };

constexpr int32_t kPurgedMask = 0x7FFF;

// The queue's handle: count, capacity, the slot of the oldest entry, then the
// slots. The entries, oldest first, fill slots first ... first + count - 1, so
// that taking the oldest moves none of the others.
struct WEventQRec {
    int32_t count;
    int32_t capacity;
    int32_t first;
    WQEvent slots[1];

    WQEvent& operator[](int32_t i) { return slots[first + i]; }
};

UHandle gWEventQ = nullptr;
ThMutex gWEventQRights = nullptr;
int32_t gPurgingEvents = 0;
WEventFilterProc gEventFilterProc = nullptr;

uint32_t QueueBytes(int32_t entries) {
    return static_cast<uint32_t>(offsetof(WEventQRec, slots) + static_cast<size_t>(entries) * sizeof(WQEvent));
}

// The queue's record; re-read after every call out, since a nested post may move it.
WEventQRec* Queue() {
    return reinterpret_cast<WEventQRec*>(*gWEventQ);
}

// Closes the gap from the nearer end.
void RemoveEntry(int32_t index) {
    WEventQRec* q = Queue();
    if (index < q->count / 2) {
        std::memmove(&q->slots[q->first + 1], &q->slots[q->first], static_cast<size_t>(index) * sizeof(WQEvent));
        ++q->first;
    } else {
        std::memmove(&(*q)[index], &(*q)[index + 1], static_cast<size_t>(q->count - index - 1) * sizeof(WQEvent));
    }
    if (--q->count == 0)
        q->first = 0;
}

// Room for one more entry behind the last: the entries move to the front of
// the slots when there is room before them, else the queue grows.
MgErr MakeRoomAtEnd() {
    WEventQRec* q = Queue();
    if (q->first + q->count < q->capacity)
        return mgNoErr;
    if (q->first > 0) {
        std::memmove(&q->slots[0], &q->slots[q->first], static_cast<size_t>(q->count) * sizeof(WQEvent));
        q->first = 0;
        return mgNoErr;
    }
    int32_t capacity = q->capacity + kWEventQGrowth;
    if (MgErr err = DSSetHandleSize(gWEventQ, QueueBytes(capacity)))
        return err;
    Queue()->capacity = capacity;
    return mgNoErr;
}

// WEvent is all words, so it compares bytewise; the entry's padding does not take part.
bool SameEntry(WQEvent const& a, WQEvent const& b) {
    return a.mask == b.mask && std::memcmp(&a.event, &b.event, sizeof a.event) == 0;
}

bool HeldBackByFilter(WQEvent const& entry) {
    return gEventFilterProc && gEventFilterProc(&entry) != 0;
}

bool HeldBackByTest(WEvent const& e) {
    if (e.what != kWEvProcCall || !e.data[kTest])
        return false;
    auto test = reinterpret_cast<WPostedProc>(e.data[kTest]);
    return test(e.data[kFirstArg], e.data[kFirstArg + 1], e.data[kFirstArg + 2], e.data[kFirstArg + 3]) != 0;
}

bool ProcMatches(WEvent const* e, intptr_t const* procAndArgs) {
    return std::memcmp(&e->data[kProc], procAndArgs, (1 + kArgCount) * sizeof(intptr_t)) == 0;
}

WEvent ProcCallEvent(WPostedProc proc, intptr_t callLevel, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                     WPostedProc test) {
    WEvent e{};
    e.what = kWEvProcCall;
    e.who = wAPPWIND;
    e.callLevel = callLevel;
    e.flags = 1;
    e.data[kProc] = reinterpret_cast<intptr_t>(proc);
    e.data[kFirstArg] = a1;
    e.data[kFirstArg + 1] = a2;
    e.data[kFirstArg + 2] = a3;
    e.data[kFirstArg + 3] = a4;
    e.data[kTest] = reinterpret_cast<intptr_t>(test);
    return e;
}

intptr_t LevelForLoop(int32_t loopKind) {
    return loopKind == 0 ? -1 : 0;
}

int32_t RemoveWindEvent(WEvent const* e, intptr_t window) {
    return e->who == window;
}

int32_t PurgeEventType(WEvent const* e, intptr_t code) {
    return e->what == code;
}

int32_t PurgeProc(WEvent const* e, intptr_t target) {
    return EventsEqual(e, reinterpret_cast<WEvent const*>(target));
}

}  // namespace

int32_t WLoopMask(int32_t loopKind) {
    static constexpr int32_t kMasks[] = {0x7FFF, 1, 0xFFFF, 0, 0x17FFF, 0x1FFFF, 0x27FFF, 0x8001, 1};
    if (loopKind == kAnyLoop) {
        int32_t nesting = gNestingLevel.load();
        return nesting > 1 ? nesting - 1 : 1;
    }
    if (loopKind < 0 || loopKind >= static_cast<int32_t>(sizeof kMasks / sizeof kMasks[0])) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Attempted to assign event to unknown loop.";
        return 0;
    }
    return kMasks[loopKind];
}

void WEventQueueSizes(int32_t* count, int32_t* capacity) {
    ThMutexLock lock(gWEventQRights);
    *count = gWEventQ ? Queue()->count : 0;
    *capacity = gWEventQ ? Queue()->capacity : 0;
}

extern "C" {

MgErr WEventQueueInit(int32_t create) {
    // A queue made again replaces the one before, which goes.
    DSDisposeHandle(gWEventQ);
    gWEventQ = nullptr;
    ThMutexDestroy(gWEventQRights);
    gWEventQRights = nullptr;
    if (!create) {
        gEventFilterProc = nullptr;
        gPurgingEvents = 0;
        return mgNoErr;
    }
    gWEventQ = DSNewHClr(QueueBytes(kWEventQInitialCapacity + 1));
    if (gWEventQ)
        Queue()->capacity = kWEventQInitialCapacity;
    return ThMutexCreate(&gWEventQRights, "WEventQueueRights");
}

MgErr WQueueEvent(WEvent const* event, int32_t unique, int32_t loopKind) {
    ThMutexLock lock(gWEventQRights);
    if (!gWEventQ)
        return mFullErr;
    if (!event)
        return mgArgErr;
    WEvent e = *event;
    if (e.who == wCURWIND) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Can't PostEvent to wCURWIND!!";
        return mgArgErr;
    }
    if (e.who == 0)
        e.who = wAPPWIND;
    int32_t mask = WLoopMask(loopKind);
    // An entry without a loop could never be delivered.
    if (mask == 0)
        return mgArgErr;
    if (unique) {
        for (int32_t i = 0; i < Queue()->count; ++i)
            if (EventsEqual(&(*Queue())[i].event, &e))
                return mgNoErr;
    }
    if (MgErr err = MakeRoomAtEnd())
        return err;
    WEventQRec* q = Queue();
    (*q)[q->count].mask = mask;
    (*q)[q->count].event = e;
    ++q->count;
    WTriggerBGAppTasks();
    return mgNoErr;
}

MgErr WPostEventInLoop(WEvent* event, int32_t unique, int32_t loopKind) {
    if (!event)
        return mgArgErr;
    event->callLevel = LevelForLoop(loopKind);
    return WQueueEvent(event, unique, loopKind);
}

MgErr WPostProc(WPostedProc proc, int32_t unique, int32_t loopKind, intptr_t a1, intptr_t a2, intptr_t a3,
                intptr_t a4, WPostedProc test) {
    return WPostProcAtLevel(proc, unique, loopKind, LevelForLoop(loopKind), a1, a2, a3, a4, test);
}

MgErr WPostProcAtLevel(WPostedProc proc, int32_t unique, int32_t loopKind, intptr_t callLevel, intptr_t a1,
                       intptr_t a2, intptr_t a3, intptr_t a4, WPostedProc test) {
    WEvent e = ProcCallEvent(proc, callLevel, a1, a2, a3, a4, test);
    return WQueueEvent(&e, unique, loopKind);
}

bool WGetNextEvent(WEvent* event) {
    ThMutexLock lock(gWEventQRights);
    if (!gWEventQ || gPurgingEvents)
        return false;
    for (int32_t i = 0; i < Queue()->count;) {
        WQEvent entry = (*Queue())[i];
        if (HeldBackByFilter(entry) || HeldBackByTest(entry.event)) {
            ++i;
            continue;
        }
        // A filter or test may have purged or taken entries meanwhile: then walk again.
        if (gPurgingEvents)
            return false;
        if (i >= Queue()->count || !SameEntry((*Queue())[i], entry)) {
            i = 0;
            continue;
        }
        RemoveEntry(i);
        if (entry.event.what == 0)
            continue;
        *event = entry.event;
        if (event->who == wAPPWIND)
            event->who = reinterpret_cast<intptr_t>(WAppWindow());
        return true;
    }
    return false;
}

int32_t WCountAvailableEvents(void) {
    ThMutexLock lock(gWEventQRights);
    if (!gWEventQ)
        return 0;
    int32_t held = 0;
    if (gEventFilterProc) {
        while (held < Queue()->count) {
            WQEvent entry = (*Queue())[held];
            if (!HeldBackByFilter(entry))
                break;
            ++held;
        }
    }
    return held < Queue()->count ? Queue()->count - held : 0;
}

void WSetEventFilter(WEventFilterProc proc) {
    ThMutexLock lock(gWEventQRights);
    if (gEventFilterProc && proc && proc != gEventFilterProc)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "A second filter really shouldn't be installed over the first";
    gEventFilterProc = proc;
}

int32_t WPurgeEvents(WEventPredicate predicate, intptr_t arg) {
    ThMutexLock lock(gWEventQRights);
    if (!gWEventQ || !predicate)
        return 0;
    ++gPurgingEvents;
    int32_t purged = 0;
    for (int32_t i = 0; i < Queue()->count; ++i) {
        WEvent copy = (*Queue())[i].event;
        if (predicate(&copy, arg) && i < Queue()->count) {
            (*Queue())[i].event.what = 0;
            (*Queue())[i].mask = kPurgedMask;
            ++purged;
        }
    }
    --gPurgingEvents;
    return purged;
}

int32_t WPurgeWindowEvents(Wind_t** window) {
    return WPurgeEvents(RemoveWindEvent, reinterpret_cast<intptr_t>(window));
}

int32_t WPurgeEventType(intptr_t code) {
    return WPurgeEvents(PurgeEventType, code);
}

int32_t WPurgePostedProc(WPostedProc proc, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4) {
    WEvent target = ProcCallEvent(proc, -1, a1, a2, a3, a4, nullptr);
    return WPurgeEvents(PurgeProc, reinterpret_cast<intptr_t>(&target));
}

bool EventsEqual(WEvent const* a, WEvent const* b) {
    if (a->who != b->who || a->what != b->what)
        return false;
    if (a->what == kWEvProcCall)
        return ProcMatches(a, &b->data[kProc]);
    if (a->what == kWEvCompareData || a->what == -kWEvCompareData)
        return std::memcmp(a->data, b->data, 8 * sizeof(intptr_t)) == 0;
    return true;
}

}  // extern "C"
