// The thread manager: the thread table, thread records, engine priorities,
// the deadline event and the lock-based word operations.
#include "manager/threads/ThreadManager.h"

#include <atomic>
#include <cfenv>
#include <cstdio>
#include <cstring>

#include "manager/format/PrintfEntry.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThEvent.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSemaphores.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/thread";

constexpr uint32_t kThreadVerifier = 0x54687264;  // "Thrd"
constexpr uint32_t kTmoVerifier = 0x546D4576;     // "TmEv"

#if defined(ZB_SANITIZED)
// Sanitizers need far more stack per frame.
constexpr int32_t kStackSize = 0x100000;
#else
constexpr int32_t kStackSize = 0x20000;
#endif

struct PriorityLevel {
    char const* label;
    int32_t systemPriority;
};
// Indexed by level. VxWorks prefers the task with the smaller number, so the numbers fall from 110
// to 6 as the level rises. ThInit copies them to gSystemPriorities, which ThSysPriority can
// change.
constexpr PriorityLevel kLevels[kThNumPriorities] = {
    {"    Background ", 110}, {"    Normal ", 100}, {"    High ", 90}, {"    Very High ", 80}, {"    Critical ", 6}};

// A record sits at the slot its index names; null marks a free slot. Once ThInit has made
// gCreateThread, changes are made under it; the elements are atomic because ThThreadGetCurrent
// looks at slot 0 without the lock.
std::atomic<ThThread> gZBThIds[kThMaxThreads];
// The name each slot's task was spawned with; under gCreateThread.
char gThreadNames[kThMaxThreads][kThNameSize];
ThMutex gCreateThread = nullptr;
int32_t gSystemPriorities[kThNumPriorities];
int32_t gBasePriority = 0;
int32_t gTicksPerSecond = 0;
// The thread layer's priority information, which the execution systems
// compare with their levels.
int32_t gThreadPrioInfo[3] = {1, 3, 1};
std::atomic<int32_t> gStartUpThreadID{0};
THTHREADREC gUIThr;

AllocTracker* gThreadTracker = nullptr;
AllocTracker* gMutexTracker = nullptr;
AllocTracker* gEventTracker = nullptr;

// The mutex and event trackers as the mutex and event code see them.
void HookRecordNew(void* tracker, intptr_t item, long size, char const* file, long line) {
    static_cast<AllocTracker*>(tracker)->RecordNewItemLong(item, size, file, line);
}
void HookRecordRelease(void* tracker, intptr_t item) { static_cast<AllocTracker*>(tracker)->RecordReleaseItem(item); }
ThAllocTrackerHook gMutexHook{nullptr, HookRecordNew, HookRecordRelease};
ThAllocTrackerHook gEventHook{nullptr, HookRecordNew, HookRecordRelease};

// The event code keeps the returned pointer, so the hooks need static storage. No tracker gives
// null, the value that switches reporting off.
ThAllocTrackerHook const* Hook(ThAllocTrackerHook& hook, AllocTracker* tracker) {
    hook.tracker = tracker;
    return tracker ? &hook : nullptr;
}

// The first empty slot of the table, or -1; under gCreateThread.
int32_t FreeSlot() {
    for (int32_t i = 0; i < kThMaxThreads; ++i) {
        if (!gZBThIds[i].load(std::memory_order_relaxed))
            return i;
    }
    return -1;
}

void ReportFull() { DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Thread Array full!!"; }

bool BadThread(ThThread t) { return !t || t->verifier != kThreadVerifier; }

// Runs with the floating-point traps off, so that overflow, underflow and
// division by zero give the IEEE default results.
int32_t ThreadCoverProc(THTHREADREC* rec) {
    // The saved environment is never restored: the traps stay off for the calling task after the
    // return. ThInitStartUpThread counts on that, calling this with a record that has no entry.
    std::fenv_t env;
    std::feholdexcept(&env);
    return rec->entry ? rec->entry(rec->argument) : 0;
}

void SpawnedTaskEntry(void* rec) { ThreadCoverProc(static_cast<THTHREADREC*>(rec)); }

}  // namespace

// A deadline that can move while a thread sleeps towards it. The waiter publishes its target under
// the lock, and ThTmoEventSet compares the new deadline with it to decide on a give. There is one
// target, so the event serves one waiter at a time.
struct ThTmoEvent {
    uint32_t verifier;
    uint32_t deadline;  // a MilliSecs value; 0: none
    SEM_ID lock;        // guards the deadline and the waiter's target
    SEM_ID wake;        // given when the deadline comes before the waiter's target
    bool waiting;       // a waiter has read the deadline and sleeps towards its target
    uint32_t target;    // the deadline the waiter read; 0: none
    uint32_t wakes;     // the gives
};

namespace {

bool BadTmoEvent(ThTmoEvent* e, char const* op) {
    if (e && e->verifier == kTmoVerifier)
        return false;
    DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Bad ThTmoEvent in " << op << "()";
    return true;
}

// The deadline, kept as the waiter's target until it is woken or returns.
uint32_t ReadDeadline(ThTmoEvent* e, bool waiting) {
    // Reading the deadline and publishing the target are one step under the lock. A ThTmoEventSet
    // before it shows in the value read; one after it sees the target and can wake the waiter.
    // With waiting false the target is withdrawn, so later calls give nothing.
    semTake(e->lock, WAIT_FOREVER);
    uint32_t d = e->deadline;
    e->waiting = waiting;
    e->target = d;
    semGive(e->lock);
    return d;
}

// A waiter only wakes for a deadline before the one it sleeps towards: at
// its target it reads the deadline again.
bool WakesWaiter(ThTmoEvent const* e, uint32_t deadline) {
    // With a target of 5000, a new deadline of 4000 compares as 1000 and wakes the waiter; 6000
    // compares as -1000 and does not, since the waiter gets up at 5000 and reads 6000 then. A
    // target of 0 is an endless sleep, so a non-zero deadline ends it; a new deadline of 0 wakes
    // nobody.
    return e->waiting && deadline && (!e->target || MillisecCmp(e->target, deadline) > 0);
}

}  // namespace

void ThSetAllocTrackers(AllocTracker* threads, AllocTracker* mutexes, AllocTracker* events) {
    // Has to come before ThInit, which builds the mutex and event hooks from these. ThDumpLeaks
    // disposes of the trackers, so the caller gives them up.
    gThreadTracker = threads;
    gMutexTracker = mutexes;
    gEventTracker = events;
}

extern "C" {

void ThInit(void) {
    if (gCreateThread)
        return;
    ThMutexSetAllocTracker(Hook(gMutexHook, gMutexTracker));
    ThEventSetAllocTracker(Hook(gEventHook, gEventTracker));
    for (std::atomic<ThThread>& slot : gZBThIds)
        slot.store(nullptr);
    PlatformTimeSpec res;
    if (PlatformClockGetRes(&res) == 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "Real time clock resolution: sec = " << static_cast<long long>(res.seconds)
            << ", nsec = " << res.nanoseconds;
    gTicksPerSecond = sysClkRateGet();
    taskPriorityGet(taskIdSelf(), &gBasePriority);
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "System clock: " << gTicksPerSecond << " ticks per second\nRoot priority: " << gBasePriority << "\n";
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "Aux clock: " << sysAuxClkRateGet() << " ticks per second";
    {
        DebugStream report(kModule, __LINE__, _rcsid_, kDPrintf);
        report << "Priorities:\n";
        for (int32_t level = 0; level < kThNumPriorities; ++level) {
            gSystemPriorities[level] = kLevels[level].systemPriority;
            report << (level ? "\n" : "") << kLevels[level].label << gSystemPriorities[level];
        }
    }
    ThMutexCreate(&gCreateThread, "gCreateThread");
}

// Must run on the start-up thread, after ThInit and before another thread is created or adopted:
// FreeSlot hands out slot 0 first, and the store here does not check whether it is taken.
void ThInitStartUpThread(void) {
    std::memset(&gUIThr, 0, sizeof gUIThr);
    gUIThr.verifier = kThreadVerifier;
    gUIThr.adopted = 1;
    gUIThr.index = 0;
    gUIThr.taskId = taskIdSelf();
    gStartUpThreadID.store(gUIThr.taskId);
    {
        ThMutexLock lock(gCreateThread);
        gZBThIds[0].store(&gUIThr);
        gThreadNames[0][0] = 0;
    }
    ThreadCoverProc(&gUIThr);
}

void ThUninit(void) {
    ThMutexDestroy(gCreateThread);
    gCreateThread = nullptr;
    ThMutexSetAllocTracker(nullptr);
    ThEventSetAllocTracker(nullptr);
}

void ThDumpLeaks(void) {
    struct Leaks {
        AllocTracker*& tracker;
        int32_t threshold;
        char const* title;
        char const* file;
    };
    // The mutex and event code stop using the trackers before they go.
    ThMutexSetAllocTracker(nullptr);
    ThEventSetAllocTracker(nullptr);
    for (Leaks const& l : {Leaks{gThreadTracker, 0, "Thread Leaks", "zbThreadLeaks.txt"},
                           Leaks{gMutexTracker, 1, "Mutex Leaks", "zbMutexLeaks.txt"},
                           Leaks{gEventTracker, 1, "Event Leaks", "zbEventLeaks.txt"}}) {
        if (!l.tracker)
            continue;
        ReportLeaks(l.tracker, l.threshold, l.title, l.file);
        DisposeAllocTracker(l.tracker);
        l.tracker = nullptr;
    }
}

MgErr ThThreadCreate(ThThread* out, ThThreadProc entry, void* argument, char const* name) {
    auto* rec = reinterpret_cast<THTHREADREC*>(DSNewPClr(sizeof(THTHREADREC)));
    // Set before the task is spawned, so a new thread that starts at once can already find its
    // handle there; a failure sets it back to null.
    if (out)
        *out = rec;
    if (!rec)
        return mFullErr;
    MgErr err = mgNoErr;
    {
        // Held across the spawn: the new task may run before its taskId and slot are stored, and a
        // table search from it then waits on this lock until both are in place.
        ThMutexLock lock(gCreateThread);
        rec->userDataA = 0;
        rec->entry = entry;
        rec->argument = argument;
        // Unnamed tasks are named by the C library's pointer text: the engine's "%p" is a Pascal string.
        char taskName[kThNameSize];
        if (name)
            SNPrintf(reinterpret_cast<unsigned char*>(taskName), sizeof taskName,
                     reinterpret_cast<unsigned char const*>("%s"), name);
        else
            std::snprintf(taskName, sizeof taskName, "zb%p", static_cast<void*>(rec));
        // The slot is taken before the spawn, so a full table never starts a task.
        int32_t slot = FreeSlot();
        if (slot < 0) {
            ReportFull();
            err = mFullErr;
        } else {
            rec->index = slot;
            rec->verifier = kThreadVerifier;
            int32_t tid = taskSpawn(taskName, gBasePriority, VX_FP_TASK, kStackSize, SpawnedTaskEntry, rec);
            if (tid == ERROR) {
                err = mFullErr;
            } else {
                rec->taskId = tid;
                // Filled only after a successful spawn, so a failed one has no slot to give back
                // and no task that could use the record freed below.
                gZBThIds[slot].store(rec);
                std::memcpy(gThreadNames[slot], taskName, sizeof taskName);
            }
        }
    }
    if (err) {
        DSDisposePtr(reinterpret_cast<UPtr>(rec));
        if (out)
            *out = nullptr;
        return err;
    }
    if (gThreadTracker)
        gThreadTracker->RecordNewItemLong(reinterpret_cast<intptr_t>(rec), sizeof(THTHREADREC), kModule, __LINE__);
    return mgNoErr;
}

void ThThreadDestroy(ThThread thread) {
    if (!thread)
        return;
    if (thread->verifier != kThreadVerifier) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "threadp does not have correct verifier in ThThreadDestroy";
        return;
    }
    if (gThreadTracker)
        gThreadTracker->RecordReleaseItem(reinterpret_cast<intptr_t>(thread));
    {
        ThMutexLock lock(gCreateThread);
        if (thread->index >= 0 && thread->index < kThMaxThreads && gZBThIds[thread->index].load() == thread)
            gZBThIds[thread->index].store(nullptr);
        else
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "disposing thread out of range";
    }
    // An adopted thread's task was started elsewhere and goes on running; only tasks spawned by
    // ThThreadCreate are deleted.
    if (!thread->adopted)
        SysThreadDestroy(thread->taskId);
    // Clears the verifier too. For gUIThr, whose static storage stays, that makes later calls with
    // the handle fail BadThread.
    std::memset(thread, 0, sizeof *thread);
    if (thread != &gUIThr)
        DSDisposePtr(reinterpret_cast<UPtr>(thread));
}

void SysThreadDestroy(int32_t taskId) {
    if (taskDelete(taskId) != OK)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "SysThreadDestroy: sysThread = " << taskId << ", err = " << errnoGet();
}

MgErr ThThreadAdoptCurrent(ThThread* out) {
    auto* rec = reinterpret_cast<THTHREADREC*>(DSNewPClr(sizeof(THTHREADREC)));
    if (out)
        *out = rec;
    if (!rec)
        return mFullErr;
    rec->verifier = kThreadVerifier;
    rec->adopted = 1;
    rec->taskId = taskIdSelf();
    int32_t slot;
    {
        ThMutexLock lock(gCreateThread);
        slot = FreeSlot();
        if (slot >= 0) {
            rec->index = slot;
            gZBThIds[slot].store(rec);
            gThreadNames[slot][0] = 0;
        }
    }
    if (slot < 0) {
        ReportFull();
        DSDisposePtr(reinterpret_cast<UPtr>(rec));
        if (out)
            *out = nullptr;
        return mFullErr;
    }
    return mgNoErr;
}

MgErr ThThreadSetPriority(ThThread thread, int32_t level) {
    // The level is checked without the lock, the verifier under it. Either failure ends in a
    // warning, and the result is mgNoErr on all paths, so callers cannot learn of a failure from
    // it.
    bool bad = !thread || level < 0 || level >= kThNumPriorities;
    if (!bad) {
        ThMutexLock lock(gCreateThread);
        bad = BadThread(thread);
        if (!bad && taskPrioritySet(thread->taskId, gSystemPriorities[level]) != OK)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "SettingPriority: id = " << thread->taskId << ", system prio = " << gSystemPriorities[level]
                << ", syserr = " << errnoGet();
    }
    if (bad)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad argument to ThThreadSetPriority()";
    return mgNoErr;
}

int32_t ThThreadGetPriority(ThThread thread) {
    if (BadThread(thread))
        return kThBackground;
    int32_t prio = 0;
    if (taskPriorityGet(thread->taskId, &prio) != OK)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "GettingPriority: id = " << thread->taskId << ", syserr = " << errnoGet();
    // With the initial table, priority 100 is found at level 1. A spawned thread starts at
    // gBasePriority, which may match no level; it is then reported as kThBackground after a
    // warning.
    for (int32_t level = 0; level < kThNumPriorities; ++level) {
        if (gSystemPriorities[level] == prio)
            return level;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "priority is too high";
    return kThBackground;
}

int32_t ThSysPriority(int32_t level, int32_t const* newPrio, int32_t* oldPrio) {
    if (level < 0 || level >= kThNumPriorities)
        return 1;
    // The old value is stored before the new one is read, so passing one variable for both leaves
    // the level unchanged. Tasks already running keep their priority until ThThreadSetPriority is
    // called for them again.
    if (oldPrio)
        *oldPrio = gSystemPriorities[level];
    if (newPrio)
        gSystemPriorities[level] = *newPrio;
    return 0;
}

void ThGetPrioInfo(int32_t out[3]) { std::memcpy(out, gThreadPrioInfo, sizeof gThreadPrioInfo); }

void ThGetPriorityInfo(int32_t out[3]) { ThGetPrioInfo(out); }

ThThread ThThreadGetCurrent(void) {
    // While slot 0 is empty every caller gets null here, without touching gCreateThread, which
    // does not exist before ThInit. The same holds once the start-up record has been destroyed and
    // its slot emptied.
    if (!gZBThIds[0].load())
        return nullptr;
    int32_t self = taskIdSelf();
    ThMutexLock lock(gCreateThread);
    for (std::atomic<ThThread>& slot : gZBThIds) {
        ThThread t = slot.load(std::memory_order_relaxed);
        if (t && t->taskId == self)
            return t;
    }
    return nullptr;
}

int32_t ThThreadGetIndex(ThThread thread) {
    if (!thread)
        thread = ThThreadGetCurrent();
    if (BadThread(thread)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "bad ThThread in ThThreadGetIndex()";
        // One past the last valid index, so callers must test the result before indexing a table
        // with it.
        return kThMaxThreads;
    }
    return thread->index;
}

bool ThIsStartUpThread(void) { return taskIdSelf() == gStartUpThreadID.load(); }

void ThThreadGetName(ThThread thread, char name[kThNameSize]) {
    name[0] = 0;
    if (BadThread(thread) || thread->index < 0 || thread->index >= kThMaxThreads)
        return;
    ThMutexLock lock(gCreateThread);
    // Checked under the lock so that the name is this thread's and not that of a later owner of
    // the slot. The whole kThNameSize bytes are copied; start-up and adopted threads give an empty
    // name.
    if (gZBThIds[thread->index].load() == thread)
        std::memcpy(name, gThreadNames[thread->index], kThNameSize);
}

int32_t ThThreadIsReady(ThThread thread) { return BadThread(thread) ? 0 : taskIsReady(thread->taskId); }

void ThThreadSetData(ThThread thread, uintptr_t a, uint32_t b) {
    if (!thread)
        return;
    thread->userDataA = a;
    thread->userDataB = b;
}

uint32_t ThThreadGetData(ThThread thread, uintptr_t* a) {
    if (a)
        *a = thread ? thread->userDataA : 0;
    return thread ? thread->userDataB : 0;
}

MgErr ThTmoEventCreate(ThTmoEvent** out) {
    auto* e = reinterpret_cast<ThTmoEvent*>(DSNewPClr(sizeof(ThTmoEvent)));
    if (e) {
        e->lock = semBCreate(SEM_Q_FIFO, SEM_FULL);
        e->wake = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        if (!e->lock || !e->wake) {
            semDelete(e->lock);
            semDelete(e->wake);
            DSDisposePtr(reinterpret_cast<UPtr>(e));
            e = nullptr;
        } else {
            e->verifier = kTmoVerifier;
        }
    }
    if (out)
        *out = e;
    return e ? mgNoErr : mFullErr;
}

void ThTmoEventDestroy(ThTmoEvent* event) {
    if (!event)
        return;
    if (event->verifier != kTmoVerifier) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad ThTmoEvent in ThTmoEventDestroy()";
        return;
    }
    // No thread may be in ThTmoEventWait by now, since it would go on using both semaphores and
    // the record.
    semDelete(event->lock);
    semDelete(event->wake);
    std::memset(event, 0, sizeof *event);
    DSDisposePtr(reinterpret_cast<UPtr>(event));
}

void ThTmoEventSet(ThTmoEvent* event, uint32_t deadline) {
    if (BadTmoEvent(event, "ThTmoEventSet"))
        return;
    semTake(event->lock, WAIT_FOREVER);
    // Decided under the lock from the target the waiter published. Clearing waiting limits this to
    // one give per sleep: when 4000 and then 3000 are set against a target of 5000 before the
    // waiter runs, the first gives, the second does not, and the waiter reads 3000.
    bool const wake = WakesWaiter(event, deadline);
    event->deadline = deadline;
    if (wake) {
        event->waiting = false;
        ++event->wakes;
    }
    semGive(event->lock);
    if (wake)
        semGive(event->wake);
}

uint32_t ThTmoEventWakes(ThTmoEvent* event) {
    if (BadTmoEvent(event, "ThTmoEventWakes"))
        return 0;
    semTake(event->lock, WAIT_FOREVER);
    uint32_t const n = event->wakes;
    semGive(event->lock);
    return n;
}

// Returns when the deadline has come, and leaves it set: another wait returns at once until
// ThTmoEventSet moves it. A deadline of 0 sleeps without limit.
void ThTmoEventWait(ThTmoEvent* event) {
    if (BadTmoEvent(event, "ThTmoEventWait"))
        return;
    for (;;) {
        // Read anew on each turn. A give that arrives just as the sleep times out stays in the
        // semaphore; it ends a later sleep at once, and the loop simply reads the deadline again.
        uint32_t deadline = ReadDeadline(event, true);
        int32_t ticks = WAIT_FOREVER;
        if (deadline) {
            int32_t remaining = MillisecCmp(deadline, MilliSecs());
            if (remaining >= 0)
                ticks = PlatformMsToTicksAtRate(remaining, gTicksPerSecond);
            // A past deadline needs its own test, because ticks is still WAIT_FOREVER then and the
            // thread would sleep on.
            if (remaining < 0 || ticks == 0) {
                ReadDeadline(event, false);
                return;
            }
        }
        // Woken or at its target: the deadline may have moved since.
        if (semTake(event->wake, ticks) == OK || errnoGet() == S_objLib_OBJ_TIMEOUT)
            continue;
        ReadDeadline(event, false);
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "ThTmoEventWait: wait failed, err = " << errnoGet();
    }
}

uint32_t ThSleepUntil(uint32_t until, uint32_t now) {
    // With until 1500 and now 1200 the task is delayed by 300 ms and the clock is read again, so
    // the result can differ from until. At or past until, now comes back unchanged without a
    // sleep.
    int32_t r = MillisecCmp(until, now);
    if (r < 1)
        return now;
    taskDelay(PlatformMsToTicks(r));
    return MilliSecs();
}

void ThGetHighResTime(_HRTime* t) { HRTimeNow(t); }

int32_t ThCompareAndSwap(uintptr_t* p, uintptr_t newValue, uintptr_t expected, ThMutex m) {
    // The expected value is a copy, so on 0 the caller does not get the value that was found. The
    // lock orders this with ThLockedCopyPair on the same mutex, which the atomic operation alone
    // would not.
    ThMutexLock lock(m);
    return std::atomic_ref<uintptr_t>(*p).compare_exchange_strong(expected, newValue) ? 1 : 0;
}

uintptr_t ThExchange(uintptr_t* p, uintptr_t newValue, ThMutex m) {
    ThMutexLock lock(m);
    return std::atomic_ref<uintptr_t>(*p).exchange(newValue);
}

void ThLockedCopyPair(uint32_t a[2], uint32_t b[2], bool toB, ThMutex m) {
    // The two words move as one only for code that takes the same mutex. The arrays must not
    // overlap, as memcpy requires.
    ThMutexLock lock(m);
    if (toB)
        std::memcpy(b, a, 2 * sizeof(uint32_t));
    else
        std::memcpy(a, b, 2 * sizeof(uint32_t));
}

int32_t ThTimeText(void*, void*, void*, void*) { return 0; }

}  // extern "C"
