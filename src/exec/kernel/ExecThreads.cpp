/*
 * Starts and stops the threads that run the kernel loop for execution contexts. A starter and its
 * new thread meet through two flags in the context: start says that the thread record is in place,
 * running says that the thread is inside the loop. A stop clears keepRunning, wakes the thread and
 * polls running until the bound has passed. Starting and stopping share that one bound, which may
 * be changed at run time.
 */
#include "exec/kernel/ExecThreads.h"

#include <atomic>

#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/app/WindowManager.h"
#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThEvent.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/ExecThreads";
constexpr int32_t kStepMs = 10;
constexpr int32_t kStartStepMs = 1;

std::atomic<int32_t> gStopBoundMs{10000};

int32_t ExecWrapper(void* argument) {
    ExecContext* const context = ExecContextAt(static_cast<int32_t>(reinterpret_cast<intptr_t>(argument)));
    if (!context)
        return 0;
    // The starter hands over the thread record with the start flag.
    while (!AcquireLoad(context->start))
        WSleep(kStartStepMs);
    BindExecContext(context->thread, context);
    ThThreadSetPriority(context->thread, context->priority);
    // Raised only after binding and priority are done, so a starter that sees running set knows
    // both have taken place.
    ReleaseStore(context->running, 1);
    int32_t const result = ExecKernelLoop(context, 1);
    ReleaseStore(context->running, 0);
    return result;
}

// Uses both the queue's callback, if set, and the context's own event, since the thread may be
// waiting on either.
void Wake(ExecContext* context) {
    if (PrEQ* rq = context->runQueue)
        if (ExecWakeUpProc wake = rq->wakeUp.load())
            wake();
    ThEventSignal(context->wakeEvent);
}

void Halt(ExecContext* context) {
    RelaxedStore(context->keepRunning, 0);
    RelaxedStore(context->yieldCountdown, 0);
}

// Repeats wake and halt in each round, because a synchronous run on the context sets keepRunning
// to 1 again and would undo a single halt. Time is counted in steps, not measured: with a bound of
// 25 the rounds at 0, 10 and 20 sleep and the check at 30 gives up. A bound of 0 fails at once if
// the thread still runs.
bool WaitUntilStopped(ExecContext* context, char const* prefix) {
    char name[kThNameSize];
    ThThreadGetName(context->thread, name);
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
        << prefix << "waiting for thread " << static_cast<void const*>(context->thread) << " " << name;
    int32_t const bound = gStopBoundMs.load();
    for (int32_t k = 0, waited = 0; AcquireLoad(context->running); ++k, waited += kStepMs) {
        if (waited >= bound) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
                << prefix << "thread " << name << " did not stop within " << bound << " ms";
            return false;
        }
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << prefix << "  set event " << k;
        Wake(context);
        Halt(context);
        WSleep(kStepMs);
    }
    return true;
}

}  // namespace

void ExecSignalProc(PrEQ* rq) {
    if (!rq)
        return;
    if (ExecWakeUpProc wake = rq->wakeUp.load())
        wake();
    else
        SignalExecThreads(rq, 0);
}

void ExecSignalGroupProc(uintptr_t rq) {
    ExecSignalProc(reinterpret_cast<PrEQ*>(rq));
}

MgErr StartContextThreads(ExecContext* const* contexts, int32_t count, PrEQ* rq, int32_t system) {
    int32_t group = -1;
    for (int32_t i = 0; i < count; ++i) {
        ExecContext* const context = contexts[i];
        if (!context)
            continue;
        // A thread already present in entry 0 lends its group to the threads started after it,
        // which are merged into that group instead of founding one.
        if (context->thread) {
            if (i == 0)
                group = context->threadGroup;
            continue;
        }
        // Set before the thread exists, since an earlier stop leaves 0 here.
        RelaxedStore(context->keepRunning, 1);
        char name[kThNameSize];
        SNPrintf(reinterpret_cast<unsigned char*>(name), sizeof name,
                 reinterpret_cast<unsigned char const*>("Zembrol Execution System %d Thread %d"), SystemSlot(system),
                 i);
        ThThread thread = nullptr;
        // The thread gets the context's index, not its address, and looks the context up itself.
        // On an error the threads started earlier in the list keep running; undoing them is left
        // to the caller.
        if (MgErr err =
                ThThreadCreate(&thread, ExecWrapper, reinterpret_cast<void*>(intptr_t{context->index}), name))
            return err;
        int32_t const slot = ThThreadGetIndex(thread);
        if (group < 0) {
            ThreadGroupMerge(slot, slot);
            group = ThreadGroupOf(slot);
            ThreadGroupSetProc(slot, ExecSignalGroupProc, reinterpret_cast<uintptr_t>(rq));
        } else {
            ThreadGroupMerge(slot, group);
        }
        context->thread = thread;
        context->threadGroup = group;
        // Pairs with the acquiring load in ExecWrapper, so thread and threadGroup must be written
        // before it.
        ReleaseStore(context->start, 1);
        // Passing the bound is not an error here: the loop goes on to the next context.
        for (int32_t waited = 0; !AcquireLoad(context->running) && waited < gStopBoundMs.load(); waited += kStartStepMs)
            WSleep(kStartStepMs);
    }
    return mgNoErr;
}

void SetExecStopBound(int32_t ms) {
    gStopBoundMs.store(ms > 0 ? ms : 0);
}

int32_t ExecStopBound() {
    return gStopBoundMs.load();
}

// Works in two passes, so that all threads are told to stop before the first wait and can wind
// down side by side.
bool StopContextThreads(ExecContext* const* contexts, int32_t count, char const* prefix, bool raiseBackground) {
    for (int32_t i = 0; i < count; ++i) {
        ExecContext* const context = contexts[i];
        if (!context || !context->thread)
            continue;
        // Halt comes before the wake-up, so that the woken thread can find the flag already
        // cleared.
        Halt(context);
        // A background thread might get too little processor time to leave its loop within the
        // bound.
        if (raiseBackground && context->priority == kThBackground)
            ThThreadSetPriority(context->thread, kThNormal);
        Wake(context);
    }
    if (raiseBackground)
        WSleep(kStepMs);
    bool stopped = true;
    for (int32_t i = 0; i < count; ++i) {
        ExecContext* const context = contexts[i];
        if (!context || !context->thread)
            continue;
        if (!WaitUntilStopped(context, prefix))
            stopped = false;
        if (context->runQueue && context->runQueue->firstContext && context->runQueue->firstContext[0] == context)
            ThreadGroupSetProc(ThThreadGetIndex(context->thread), nullptr, 0);
    }
    return stopped;
}
