#include "exec/sched/RunQueue.h"

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/RunQueue";

// Holds the run queue's lock for the scope. The release reads the lock from
// the record again, which costs less than a register kept across the scope.
class RunQueueLock {
public:
    explicit RunQueueLock(PrEQ* rq) : m_rq(rq) { ThMutexAcquire(rq->lock); }
    ~RunQueueLock() { ThMutexRelease(m_rq->lock); }
    RunQueueLock(RunQueueLock const&) = delete;
    RunQueueLock& operator=(RunQueueLock const&) = delete;

private:
    PrEQ* const m_rq;
};

// Under the lock.
void MoveRestToRunLocked(PrEQ* rq) {
    if (!rq->restPresent.load(std::memory_order_relaxed))
        return;
    while (QElement* e = DeQUnprotected(rq->restQ))
        EnQUnprotected(rq->runQ, e);
    rq->restPresent.store(0, std::memory_order_relaxed);
}

QElement* DeQRestLocked(PrEQ* rq, uint32_t key) {
    if (!rq->restPresent.load(std::memory_order_relaxed))
        return nullptr;
    QElement* const e = DeQFiltered(rq->restQ, key);
    rq->restPresent.store(ExecQCount(rq->restQ) != 0 ? 1 : 0, std::memory_order_relaxed);
    return e;
}

// The queue of the element's data space: its entry of the per-element
// table when there is one, else the VI-entry record's. An empty entry gives
// null, or with missingEntry the VI-entry record's, noting it.
PrEQ* DataSpaceRunQueue(QElement const* element, bool* missingEntry) {
    DSHeader* const ds = element->ds;
    if (!ds)
        return nullptr;
    if (PrEQ** const table = ds->elementRunQueues) {
        int32_t const index = element->index;
        PrEQ* const entry =
            index >= 1 && int64_t{index} <= int64_t{ds->cloneCount} + 2 ? RelaxedLoad(table[index - 1]) : nullptr;
        if (entry || !missingEntry)
            return entry;
        *missingEntry = true;
    }
    return RelaxedLoad(ds->viEntry.runQueue);
}

bool FinishedTarget(QElement const* target) {
    return target && RelaxedLoad(target->state) == 0 && RelaxedLoad(target->abort) == 0;
}

// Under the lock: the next element for the key, from the run queue, else
// from the rest queue.
QElement* TakeLocked(PrEQ* rq, uint32_t key) {
    QElement* const e = key ? DeQFiltered(rq->runQ, key) : DeQUnprotected(rq->runQ);
    return e ? e : DeQRestLocked(rq, key);
}

// Wakes one more waiting thread when work is left for it.
inline void PassOnWork(PrEQ* rq) {
    if (rq->waiting.load(std::memory_order_relaxed) > 0 &&
        (ExecQCount(rq->runQ) != 0 || rq->restPresent.load(std::memory_order_relaxed)))
        SignalExecThreads(rq, 0);
}

// DeqExecQ's end when the context's synchronous target has finished; the
// thread leaves the waiting threads when it was counted.
QElement* StopForTarget(PrEQ* rq, ExecContext* context, bool counted) {
    RelaxedStore(context->keepRunning, 0);
    if (counted)
        rq->waiting.fetch_sub(1, std::memory_order_relaxed);
    PassOnWork(rq);
    return nullptr;
}

// DeqExecQ that sleeps on the context's event while there is nothing to take
// and the context keeps running.
[[gnu::noinline]] QElement* DeqWaiting(PrEQ* rq, ExecContext* context) {
    uint32_t const key = RelaxedLoad(context->filter);
    bool counted = false;  // in the waiting threads, from going to sleep until the lock is held again
    while (!FinishedTarget(RelaxedLoad(context->syncTarget))) {
        QElement* found;
        {
            RunQueueLock lock(rq);
            if (counted)
                rq->waiting.fetch_sub(1, std::memory_order_relaxed);
            found = TakeLocked(rq, key);
            counted = !found && RelaxedLoad(context->keepRunning) && context->wakeEvent;
            if (counted)
                rq->waiting.fetch_add(1, std::memory_order_relaxed);
        }
        if (!counted) {
            PassOnWork(rq);
            return found;
        }
        ThEventWait(context->wakeEvent);
        OccurProcessGroup(context->threadGroup);
    }
    return StopForTarget(rq, context, counted);
}

}  // namespace

MgErr InitPrEQ(PrEQ* rq, int32_t system) {
    if (!rq)
        return mgArgErr;
    rq->tag = 0;
    rq->system = system;
    rq->wakeUp.store(nullptr);
    rq->waiting.store(0);
    rq->restPresent.store(0);
    rq->restSkip = 0;
    rq->nThreads = 0;
    rq->firstContext = nullptr;
    MgErr err = NewExecQ(&rq->runQ, kExecQMaxLevels);
    if (!err)
        err = NewExecQ(&rq->restQ, 1);
    if (!err)
        err = ThMutexCreate(&rq->lock, nullptr);
    if (err) {
        DisposePrEQ(rq);
        return err;
    }
    rq->tag = kPrEQTag;
    return mgNoErr;
}

void DisposePrEQ(PrEQ* rq) {
    if (!rq)
        return;
    ThMutexDestroy(rq->lock);
    rq->lock = nullptr;
    DisposeExecQ(rq->runQ);
    DisposeExecQ(rq->restQ);
    rq->runQ = rq->restQ = nullptr;
    rq->tag = 0;
}

void EnQProtected(PrEQ* rq, QElement* element) {
    if (!rq || !element)
        return;
    int32_t waiting;
    {
        RunQueueLock lock(rq);
        EnQUnprotected(rq->runQ, element);
        waiting = rq->waiting.load(std::memory_order_relaxed);
    }
    if (waiting == 0)
        return;
    if (ExecWakeUpProc wake = rq->wakeUp.load())
        wake();
    SignalExecThreads(rq, 0);
}

void EnQRunQ(QElement* element) {
    if (!element)
        return;
    ExecContext* const owner = RelaxedLoad(element->owner);
    PrEQ* rq = owner ? owner->runQueue : nullptr;
    if (!rq)
        rq = DataSpaceRunQueue(element, nullptr);
    if (!rq && element->ds) {
        DSHeader const* const ds = element->ds;
        int32_t const system = ds->execClass == kSameAsCallerClass
                                   ? SystemForPriorityAndClass(ds->priority, kStandardClass)
                                   : ds->execSystem;
        rq = RunQueueOfSystem(system);
    }
    EnQProtected(rq, element);
}

void EnqPrRunQ(int32_t system, QElement* element) {
    if (!element || (CheckQElements() && !QElementIsValid(element))) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "NULL or bad QE in EnqPrRunQ! qe:" << static_cast<void const*>(element) << ", esIdx:" << system;
        return;
    }
    PrEQ* const rq = RunQueueOfSystem(system);
    if (!rq) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "bad dsExecSystemIndex in EnqPrRunQ! esIdx:" << system;
        return;
    }
    StopElementTracing(element);
    EnQProtected(rq, element);
}

int32_t ScheduleOnSystem(QElement* element, int32_t system) {
    if (!element)
        return 1;
    if (system == -1) {
        bool missing = false;
        PrEQ* const rq = DataSpaceRunQueue(element, &missing);
        if (missing)
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Ooops.... the base run Q element should be initialized";
        if (!rq)
            return 1;
        EnQProtected(rq, element);
        return 0;
    }
    if (!ValidExecSystem(system))
        return 1;
    EnqPrRunQ(system, element);
    return 0;
}

int32_t RemExecQ(PrEQ* rq, QElement* element) {
    if (!rq || !element) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL or bad qe or rq in RemExecQ";
        return 0;
    }
    RunQueueLock lock(rq);
    return RemQUnprotected(rq->runQ, element);
}

void SignalExecThreads(PrEQ* rq, int32_t all) {
    if (!rq || !rq->firstContext)
        return;
    for (int32_t i = 0; i < rq->nThreads; ++i) {
        ExecContext* const context = rq->firstContext[i];
        if (!context || !AcquireLoad(context->running) || !context->wakeEvent)
            continue;
        if (ThEventSignal(context->wakeEvent) && !all)
            return;
    }
}

QElement* DeqExecQ(PrEQ* rq, int32_t wait, ExecContext* context) {
    if (!rq || !context)
        return nullptr;
    if (FinishedTarget(RelaxedLoad(context->syncTarget)))
        return StopForTarget(rq, context, false);
    // A first look, which finds the work there is; the waiting loop looks
    // again under the lock that counts the thread as waiting.
    QElement* found;
    {
        RunQueueLock lock(rq);
        found = TakeLocked(rq, RelaxedLoad(context->filter));
    }
    if (found || !wait) {
        PassOnWork(rq);
        return found;
    }
    return DeqWaiting(rq, context);
}

QElement* CondSched(PrEQ* rq, QElement* current, ExecContext* context) {
    if (!rq || !context)
        return current;
    if (ExecQCount(rq->runQ) == 0 && !rq->restPresent.load(std::memory_order_relaxed))
        return current;
    QElement* next;
    {
        RunQueueLock lock(rq);
        if (rq->restPresent.load(std::memory_order_relaxed)) {
            if (rq->restSkip) {
                rq->restSkip = 0;
                MoveRestToRunLocked(rq);
            } else {
                rq->restSkip = 1;
            }
        }
        next = CondSwapExecQ(rq->runQ, current, RelaxedLoad(context->filter));
    }
    return next ? next : current;
}

void Rest(QElement* element) {
    if (!element)
        return;
    StopElementTracing(element);
    ExecContext* const owner = RelaxedLoad(element->owner);
    PrEQ* const rq = owner ? owner->runQueue : nullptr;
    if (!rq) {
        EnQRunQ(element);
        return;
    }
    RunQueueLock lock(rq);
    if (RelaxedLoad(element->abort) == 1) {
        EnQUnprotected(rq->runQ, element);
    } else {
        EnQUnprotected(rq->restQ, element);
        rq->restPresent.store(1, std::memory_order_relaxed);
    }
}

void WakeUpRest() {
    for (int32_t i = 0, n = StandardRunQueueCount(); i < n; ++i)
        MoveRestToRun(StandardRunQueue(i));
}

QElement* DeQRest(PrEQ* rq, uint32_t key) {
    if (!rq)
        return nullptr;
    RunQueueLock lock(rq);
    return DeQRestLocked(rq, key);
}

void MoveRestToRun(PrEQ* rq) {
    if (!rq)
        return;
    RunQueueLock lock(rq);
    MoveRestToRunLocked(rq);
}

void ReleaseRestAndEnQ(PrEQ* rq, QElement* element) {
    if (!rq || (!element && !rq->restPresent.load(std::memory_order_relaxed)))
        return;
    RunQueueLock lock(rq);
    MoveRestToRunLocked(rq);
    if (element)
        EnQUnprotected(rq->runQ, element);
}
