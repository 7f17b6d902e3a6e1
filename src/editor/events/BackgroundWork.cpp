#include "editor/events/BackgroundWork.h"

#include "context/app/ZBContext.h"
#include "editor/base/AppState.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "manager/app/WindowManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/time/TimeManager.h"

namespace {

// The element the user-interface system's profiling and tracing are charged
// to: the one it ran last that has not ended.
QElement* gChargedElement = nullptr;

MainEventServices const& S() {
    return GetMainEventServices();
}

ExecContext* UISystemContext() {
    ExecContext* context = GetCurrentEC();
    return context && context->system == kUISystem ? context : nullptr;
}

bool RunQueueEmpty(ExecContext const* context) {
    PrEQ const* rq = context->runQueue;
    return !rq || !rq->runQ || RelaxedLoad(rq->runQ->count) == 0;
}

bool SyncCallReady(ExecContext const* context) {
    QElement const* sync = context->syncTarget;
    return sync && RelaxedLoad(sync->state) == 0 && RelaxedLoad(sync->abort) == 0;
}

bool ChargedRunsRemotely() {
    if (!gChargedElement || !gChargedElement->ds)
        return false;
    ZBContext* context = VIContext(static_cast<VirtualInstrument*>(gChargedElement->ds->vi));
    return context && context->IsRemoteExecution();
}

bool RTRecentlyActive() {
    uint32_t tick = 0;
    if (!S().rtLastActivity || !S().rtLastActivity(&tick))
        return false;
    int32_t const since = MillisecCmp(MilliSecs(), tick);
    return since >= 0 && static_cast<uint32_t>(since) < kRTActivityWindowMs;
}

// Runs the user-interface system's ready elements once, marked as inside
// execution, with the accounting moved from a finished element to the
// next one.
void RunUISystem(ExecContext* context) {
    QElement* current = RelaxedLoad(context->current);
    if (current && current == gChargedElement) {
        StopElementTracing(current);
        gChargedElement = nullptr;
    }
    int32_t const was = SetInExec(1);
    ExecKernelLoop(context, 0);
    SetInExec(was);
    current = RelaxedLoad(context->current);
    // An element that ran to its end leaves no charge behind, so that no
    // element that may be gone stays charged.
    if (!current)
        gChargedElement = nullptr;
    else if (!gChargedElement)
        gChargedElement = current;
}

}  // namespace

int32_t WBackground(int32_t) {
    OccurProcessGroup(gMainThreadGroupIndex);
    if (S().fppBackground)
        S().fppBackground();
    if (S().rtProtocolBackground)
        S().rtProtocolBackground();
    ExecContext* context = UISystemContext();
    if (!context || CurrentlyInExec())
        return 0;
    RunUISystem(context);
    return BackgroundWorkLevel(context);
}

int32_t WBackgroundImportantLevel() {
    ExecContext* context = UISystemContext();
    return context ? BackgroundWorkLevel(context) : 0;
}

int32_t BackgroundWorkLevel(ExecContext* context) {
    if (!context)
        return 0;
    bool const nothingCurrent = RelaxedLoad(context->current) == nullptr;
    if ((nothingCurrent && (gChargedElement || !RunQueueEmpty(context))) || SyncCallReady(context))
        return 2;
    if (gState.backgroundImportant || gAnyVIRunning.load() || ChargedRunsRemotely() || (S().viRefsInUse && S().viRefsInUse()) ||
        (S().tcpServerHasConnections && S().tcpServerHasConnections()) || RTRecentlyActive())
        return 1;
    return 0;
}
