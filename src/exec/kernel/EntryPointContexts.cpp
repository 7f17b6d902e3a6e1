/*
 * Lends the extra contexts from a free chain of context indices, guarded by one mutex, with an
 * event for callers that sleep until one is free. GetEntryPointEC binds a lent context to the
 * calling thread, and ReleaseEntryPointEC either leaves that binding for the next call or undoes
 * it and puts the context back. GetExtraEC and ReturnExtraEC lend without binding a thread.
 * InitEntryPointContexts has to run first: while the mutex is null, taking and returning do
 * nothing.
 */
#include "exec/kernel/EntryPointContexts.h"

#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecThreads.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/EntryPointContexts";

struct Pool {
    ThMutex rights = nullptr;  // gEPEContextRights
    ThEvent released = nullptr;  // gECReleased
    int32_t first = 0;
    int32_t count = 0;
    int32_t nextAvail = -1;  // gNextAvailEC
    int32_t lent = 0;        // gNEPECsInUse
    int32_t waiting = 0;     // gWaitingForEC
};

Pool gPool;

// The slot's queue and context entries are set while the context is lent and null while it is
// free; realSysIdx maps the slot to itself either way.
void Publish(ExecContext* context, bool on) {
    ExecSystemTables& t = GetExecSystemTables();
    int32_t const slot = SystemSlot(context->system);
    t.sysRQs[slot].store(on ? context->runQueue : nullptr);
    t.sysECs[slot].store(on ? context : nullptr);
    t.realSysIdx[slot].store(slot);
}

// Under the lock: back on the free chain.
void PushFree(ExecContext* context) {
    Publish(context, false);
    context->nextFree = gPool.nextAvail;
    gPool.nextAvail = context->index;
    --gPool.lent;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "DEC gNEPECsInUse = " << gPool.lent;
}

// Under the lock: the lent contexts whose threads have ended come back.
void Reclaim() {
    for (int32_t i = gPool.first; i < gPool.first + gPool.count; ++i) {
        ExecContext* const context = ExecContextAt(i);
        // A context without a thread is either free or lent and not yet given one. Pushing a free
        // one again would make the chain loop and count lent down twice.
        if (!context || !context->thread || ThThreadIsReady(context->thread))
            continue;
        if (context->thread->adopted)
            ThThreadDestroy(context->thread);
        context->thread = nullptr;
        context->start = 0;
        PushFree(context);
    }
}

}  // namespace

MgErr InitEntryPointContexts(int32_t first, int32_t count) {
    gPool = Pool{};
    MgErr err = ThMutexCreate(&gPool.rights, nullptr);
    if (!err)
        err = ThEventCreate(&gPool.released, nullptr, 0);
    if (err)
        return err;
    gPool.first = first;
    gPool.count = count;
    // Pushing from the end makes the lowest index come out first: with first 10 and count 3, the
    // chain reads 10, 11, 12, -1.
    for (int32_t i = count - 1; i >= 0; --i) {
        ExecContext* const context = ExecContextAt(first + i);
        context->nextFree = gPool.nextAvail;
        gPool.nextAvail = first + i;
    }
    return mgNoErr;
}

void DisposeEntryPointContexts() {
    ThMutexDestroy(gPool.rights);
    ThEventDestroy(gPool.released);
    gPool = Pool{};
}

ExecContext* GetExtraEC(int32_t wait) {
    if (!gPool.rights)
        return nullptr;
    ExecContext* context = nullptr;
    bool signal = false;
    ThMutexAcquire(gPool.rights);
    for (;;) {
        // The scan over the whole pool is put off until the chain is empty.
        if (gPool.nextAvail < 0)
            Reclaim();
        if (gPool.nextAvail >= 0)
            break;
        if (!wait) {
            ThMutexRelease(gPool.rights);
            return nullptr;
        }
        // Counted before the lock is dropped, so a thread that returns a context sees the waiter
        // and signals. After waking, the loop looks at the chain again, because another caller may
        // have taken the context first.
        ++gPool.waiting;
        ThMutexRelease(gPool.rights);
        ThEventWait(gPool.released);
        ThMutexAcquire(gPool.rights);
        --gPool.waiting;
    }
    context = ExecContextAt(gPool.nextAvail);
    gPool.nextAvail = context->nextFree;
    context->nextFree = -1;
    ++gPool.lent;
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "INC gNEPECsInUse = " << gPool.lent;
    // Reclaim can free several contexts without signalling, so a caller that leaves some on the
    // chain passes the wake-up on to the next waiter.
    signal = gPool.nextAvail >= 0 && gPool.waiting > 0;
    Publish(context, true);
    ThMutexRelease(gPool.rights);
    if (signal)
        ThEventSignal(gPool.released);
    return context;
}

void ReturnExtraEC(ExecContext* context) {
    if (!context || !gPool.rights)
        return;
    bool signal;
    {
        ThMutexLock lock(gPool.rights);
        PushFree(context);
        signal = gPool.waiting > 0;
    }
    if (signal)
        ThEventSignal(gPool.released);
}

int32_t EntryPointContextsLent() {
    ThMutexLock lock(gPool.rights);
    return gPool.lent;
}

int32_t EntryPointContextWaiters() {
    ThMutexLock lock(gPool.rights);
    return gPool.waiting;
}

extern "C" {

ExecContext* GetEntryPointEC(void) {
    if (!GetExecSystemTables().initialized.load())
        return nullptr;
    ThThread thread = ThThreadGetCurrent();
    // A context kept by ReleaseEntryPointEC is found here again without touching the pool or its
    // lock.
    if (ExecContext* bound = BoundExecContext(thread))
        return bound;
    if (!thread && ThThreadAdoptCurrent(&thread) != mgNoErr)
        return nullptr;
    ExecContext* const context = GetExtraEC(1);
    if (!context)
        return nullptr;
    context->thread = thread;
    BindExecContext(thread, context);
    int32_t const slot = ThThreadGetIndex(thread);
    ThreadGroupMerge(slot, slot);
    // The group's proc gets the context's run queue as its argument.
    ThreadGroupSetProc(slot, ExecSignalGroupProc, reinterpret_cast<uintptr_t>(context->runQueue));
    context->threadGroup = ThreadGroupOf(slot);
    return context;
}

void ReleaseEntryPointEC(int32_t force) {
    ExecContext* const context = GetCurrentEC();
    // Contexts of other classes belong to execution systems and are left alone.
    if (!context || context->execClass != kEntryPointClass || !gPool.rights)
        return;
    bool signal;
    {
        ThMutexLock lock(gPool.rights);
        // Without force or waiters, a call at 119 lent keeps the context bound, while one at 120
        // returns it and leaves 119.
        if (!force && gPool.waiting == 0 && gPool.lent < kKeptEntryPointContexts)
            return;
        ThThread const thread = context->thread;
        // The group proc and the binding are undone while the thread record still exists, since
        // both calls need it.
        ThreadGroupSetProc(ThThreadGetIndex(thread), nullptr, 0);
        BindExecContext(thread, nullptr);
        // The record of a thread the engine did not create was made for the
        // loan; an engine thread keeps its own.
        if (thread && thread->adopted)
            ThThreadDestroy(thread);
        context->start = 0;
        context->thread = nullptr;
        context->reserved80 = 0;
        PushFree(context);
        signal = gPool.waiting > 0;
    }
    if (signal)
        ThEventSignal(gPool.released);
}

}  // extern "C"

