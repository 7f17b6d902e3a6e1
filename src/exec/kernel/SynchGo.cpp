/*
 * Runs one top element to its end on the calling thread by entering the kernel loop with a
 * borrowed context. The context's fields are saved first, pointed at the element for the run, and
 * put back afterwards. Runs may nest on one context, so the end also decides whether the
 * interrupted outer run still has work to do.
 */
#include "exec/kernel/SynchGo.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThEvent.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/SynchGo";

// What a synchronous run borrows of its context.
struct SavedContext {
    // Non-null only when another synchronous run of this context is under way.
    QElement* target;
    int32_t keepRunning;
    QElement* subrCaller;
    QElement* current;
    void* externalCall;
    int32_t running;
    uint32_t filter;

    explicit SavedContext(ExecContext const* c)
        : target(RelaxedLoad(c->syncTarget)),
          keepRunning(RelaxedLoad(c->keepRunning)),
          subrCaller(RelaxedLoad(c->subrCaller)),
          current(RelaxedLoad(c->current)),
          externalCall(c->externalCall),
          running(RelaxedLoad(c->running)),
          filter(RelaxedLoad(c->filter)) {}
};

bool Finished(QElement const* e) {
    return RelaxedLoad(e->state) == 0 && RelaxedLoad(e->abort) == 0;
}

// Asked again when the filter is put back, so a setting switched off during the run leaves 0 and
// not the old key.
bool FilterOn(ExecContext const* c) {
    return c->system == kUISystem && GetExecSettings().filterExec.load(std::memory_order_relaxed);
}

}  // namespace

MgErr SynchGo(ExecContext* context, DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!context || !h)
        return mgArgErr;
    SavedContext const saved(context);
    QElement* const top = &h->topElement;
    if (saved.target == top)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "recursively calling synchgo on the same qe";
    auto* const record = static_cast<int32_t*>(h->completionRecord);
    if (!record) {
        // Before anything of the context is touched, so that nothing needs putting back.
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL ar, You must call SynchGo on a ProxyCaller";
        return 1;
    }
    RelaxedStore(context->subrCaller, static_cast<QElement*>(nullptr));
    VirtualInstrument* const vi = ds->VI();
    RelaxedStore(record[kCompletionSynchronous], 1);
    SetVINeedsState(vi, RunningState(VIExecStateOf(vi)));
    h->execSystem = context->system;
    // Not enqueued: the loop gets the element through the context's current field, set below.
    PrepareTopElement(ds, ExecVIPriority(vi), false);

    RelaxedStore(context->syncTarget, top);
    RelaxedStore(context->current, top);
    // Set to 1 whatever it was, so that a context halted before can still run this element.
    RelaxedStore(context->keepRunning, 1);
    RelaxedStore(context->running, 1);
    context->externalCall = nullptr;
    bool const uiSystem = context->system == kUISystem;
    int32_t const savedInExec = uiSystem ? SetInExec(1) : 0;
    RelaxedStore(context->filter, FilterOn(context) ? h->filterKey : 0u);

    ExecKernelLoop(context, 1);

    if (uiSystem)
        SetInExec(savedInExec);
    RelaxedStore(context->current, saved.current);
    RelaxedStore(context->running, saved.running);
    RelaxedStore(context->subrCaller, saved.subrCaller);
    context->externalCall = saved.externalCall;
    RelaxedStore(context->syncTarget, saved.target);
    RelaxedStore(context->filter, FilterOn(context) ? saved.filter : 0u);
    RelaxedStore(record[kCompletionSynchronous], 0);

    bool const outerFinished = saved.target && Finished(saved.target);
    // The saved flag is not enough inside an outer run, whose element may have finished during the
    // nested loop. If it has, the flag becomes 0 so that the outer loop ends; if it has not, 1,
    // even where 0 was saved. Without an outer run the saved value returns.
    RelaxedStore(context->keepRunning, saved.target ? (outerFinished ? 0 : 1) : saved.keepRunning);
    if (outerFinished) {
        // The outer loop could otherwise go on waiting for work although its own element is done.
        if (ExecWakeUpProc const wake = context->runQueue ? context->runQueue->wakeUp.load() : nullptr)
            wake();
        if (context->wakeEvent)
            ThEventSignal(context->wakeEvent);
    }
    SetVINeedsState(vi, IdleState(VIExecStateOf(vi)));
    return mgNoErr;
}
