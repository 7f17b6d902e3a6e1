#include "exec/code/VICallProtocol.h"

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/VICallSupport.h"
#include "exec/code/VIStateAnnouncement.h"
#include "manager/report/ThMutex.h"

static const char _rcsid_[] = "";

namespace {

using namespace vicall;

constexpr char kFile[] = "exec/VICallProtocol";

bool BadEntry(VIEntry const* entry) {
    return !entry || entry->tag != kVIEntryTag || !execq::Usable(entry->waiting.queue);
}

bool FastEntryAllowed(DSHeader const* ds, ExecContext const* context, QElement const* caller) {
    VICallSite const* const site = CallSiteOf(caller);
    return context && site && ds->panelNotify == 0 && ds->priority <= context->priority &&
           RelaxedLoad(context->traceFlags) == 0 && RelaxedLoad(site->flags) < kCallSiteNoFastEntry &&
           (ds->execClass == kSameAsCallerClass || ds->execClass == context->execClass);
}

// The callee runs on the context: its element becomes the current one.
void RunHere(VIEntry* entry, ExecContext* context) {
    RelaxedStore(entry->element.owner, context);
    RelaxedStore(entry->runQueue, context->runQueue);
    RelaxedStore(context->current, &entry->element);
}

bool MayRunHere(DSHeader const* ds, ExecContext const* context) {
    if (!context)
        return false;
    if (ds->execClass == kSameAsCallerClass)
        return ds->priority <= context->priority;
    return ds->execSystem == context->system;
}

// Where a callee that may not run on the caller's thread runs.
PrEQ* TargetRunQueue(DSHeader const* ds, ExecContext const* context) {
    int32_t system = ds->execSystem;
    if (ds->execClass == kSameAsCallerClass) {
        if (!context)
            system = SystemForPriorityAndClass(ds->priority, kStandardClass);
        else if (context->execClass == kEntryPointClass)
            system = context->system;
        else
            system = SystemForPriorityAndClass(ds->priority, context->execClass);
    }
    PrEQ* const rq = RunQueueOfSystem(system);
    return rq ? rq : RunQueueOf(context);
}

[[gnu::noinline, gnu::cold]] void ReportBadEntry(char const* text) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << text;
}

// The slow entry, under "dsRights".
[[gnu::noinline]] int32_t EnterSlowly(QElement* caller, VIEntry* entry, ExecContext* context, uint32_t flags) {
    DSHeader* const ds = HeaderOf(entry);
    QElement* const element = &entry->element;
    bool taken;
    bool runHere = false;
    {
        ThMutexLock lock(entry->dsRights);
        taken = SwapOwner(entry, nullptr, caller);
        if (taken) {
            RelaxedStore(ds->callerHolds, 1);
            CountRun(ds);
            FillCallee(caller, ds);
            RelaxedStore(ds->callSiteFlagged, flags != 0);
            if (flags >= kCallSiteNoFastEntry)
                ds->panelActive |= 0x02;
            runHere = MayRunHere(ds, context);
            if (runHere)
                RunHere(entry, context);
        } else {
            EnQUnprotected(entry->waiting.queue, caller);
        }
    }
    if (taken && ds->frontPanel && ds->panelNotify && !RelaxedLoad(ds->runningMark) && caller != &ds->topElement)
        AnnounceVIState(ds, kVIStateRunning);
    if (runHere) {
        SwitchElementTracing(context, caller, element);
        return 1;
    }
    StopElementTracing(caller);
    if (taken) {
        PrEQ* const rq = TargetRunQueue(ds, context);
        RelaxedStore(element->runStage, 3);
        RelaxedStore(element->resume, ds->codeEntry);
        RelaxedStore(entry->runQueue, rq);
        if (rq)
            EnQProtected(rq, element);
        else
            EnQRunQ(element);
    }
    return 0;
}

int32_t Enter(QElement* caller, VIEntry* entry) {
    if (!caller || BadEntry(entry)) {
        ReportBadEntry("NULL or bad VIEntry pointer in VIEntrance");
        return 0;
    }
    ExecContext* const context = ContextOf(caller);
    RelaxedStore(caller->callerContext, context);
    if (RelaxedLoad(caller->abort) == 1) {
        ClearWaitingToEnter(caller);
        QueueOnCallerContext(caller);
        return 0;
    }
    uint32_t const flags = CallSiteFlags(caller);
    DSHeader* const ds = HeaderOf(entry);
    if (!FastEntryAllowed(ds, context, caller) || !SwapOwner(entry, nullptr, caller))
        return EnterSlowly(caller, entry, context, flags);
    RunHere(entry, context);
    RelaxedStore(ds->callSiteFlagged, flags != 0);
    RelaxedStore(ds->callerHolds, 1);
    RelaxedStore(ds->startedFromTop, ds->panelActivity[0]);
    CountRun(ds);
    return 1;
}

// What the exit decided, done after "dsRights" is released.
struct ExitPlan {
    uintptr_t result = 1;
    QElement* continueHere = nullptr;  // the caller, on this thread
    QElement* queueCaller = nullptr;   // the caller, onto its own context's queue
    bool queueElement = false;         // the VI's element, for the next caller,
    PrEQ* elementQueue = nullptr;      // onto this queue (null: where its data space says)
};

void ClearCloneAborts(DSHeader* ds) {
    for (int32_t i = 0; ds->clones && i < ds->cloneCount; ++i)
        RelaxedStore(ds->clones[i].abort, 0);
}

// The next waiting caller; callers being reset are sent back on the way.
QElement* NextWaitingCaller(VIEntry* entry) {
    while (QElement* waiter = DeQUnprotected(entry->waiting.queue)) {
        if (RelaxedLoad(waiter->abort) != 1)
            return waiter;
        ClearWaitingToEnter(waiter);
        QueueOnCallerContext(waiter);
    }
    return nullptr;
}

// Under "dsRights": the caller's way on, and the VI's for the next caller.
void PlanExit(VIEntry* entry, DSHeader* ds, QElement* caller, ExecContext* context, ExitPlan& plan) {
    QElement* const element = &entry->element;
    PrEQ* const here = RunQueueOf(context);
    PrEQ* const callerQueue = RunQueueOf(RelaxedLoad(caller->callerContext));
    if (here && callerQueue == here) {
        plan.continueHere = caller;
        RelaxedStore(caller->owner, context);
        plan.result = reinterpret_cast<uintptr_t>(caller);
    } else {
        plan.queueCaller = caller;
    }
    QElement* const next = NextWaitingCaller(entry);
    if (next) {
        RelaxedStore(element->state, 1);
        RelaxedStore(element->resume, ds->codeEntry);
        PrEQ* const nextQueue = RunQueueOf(RelaxedLoad(next->callerContext));
        if (ds->execClass == kSameAsCallerClass && nextQueue != here) {
            RelaxedStore(entry->runQueue, nextQueue);
            plan.queueElement = true;
            plan.elementQueue = nextQueue;
        } else if (plan.continueHere && LevelOf(next) <= LevelOf(caller)) {
            plan.queueElement = true;
            plan.elementQueue = here;
        } else {
            // The VI's element goes on here for the next caller.
            if (plan.continueHere) {
                plan.queueCaller = caller;
                plan.continueHere = nullptr;
            }
            plan.result = 0;
        }
        CountRun(ds);
    } else {
        RelaxedStore(element->state, 0);
        RelaxedStore(entry->runQueue, nullptr);
        RelaxedStore(ds->callerHolds, 0);
    }
    if (plan.continueHere)
        RelaxedStore(context->current, caller);
    if (RelaxedLoad(element->abort))
        ClearCloneAborts(ds);
    if (context && RelaxedLoad(context->traceFlags))
        SwitchElementTracing(context, nullptr, plan.continueHere ? caller : plan.result == 0 ? element : nullptr);
    if (ds->frontPanel && ds->panelNotify && caller != &ds->topElement && !next &&
        (plan.result != 0 || !RelaxedLoad(ds->runningMark)))
        AnnounceVIState(ds, kVIStateIdle);
    SwapOwner(entry, caller, next);
}

uintptr_t Exit(VIEntry* entry) {
    if (BadEntry(entry)) {
        ReportBadEntry("NULL or bad VIEntry pointer in VIExit");
        return 1;
    }
    DSHeader* const ds = HeaderOf(entry);
    QElement* const element = &entry->element;
    ExitPlan plan;
    {
        ThMutexLock lock(entry->dsRights);
        QElement* const caller = Owner(entry);
        if (!caller) {
            ReportBadEntry("why no caller in VIExit");
            return 1;
        }
        ExecContext* const context = RelaxedLoad(element->owner);
        ClearWaitingToEnter(caller);
        CountRun(ds);
        if (uint32_t const flags = context ? RelaxedLoad(context->traceFlags) : 0) {
            if (flags & kTraceFlagProfiling)
                FillCallee(caller, ds);
            ExitElementTracing(context, element);
            EndContextProfilingWhenOff(context);
        }
        PlanExit(entry, ds, caller, context, plan);
    }
    if (plan.queueCaller)
        QueueOnCallerContext(plan.queueCaller);
    if (plan.queueElement) {
        if (plan.elementQueue)
            EnQProtected(plan.elementQueue, element);
        else
            EnQRunQ(element);
    }
    return plan.result;
}

}  // namespace

extern "C" {

int32_t VIEntrance(QElement* caller, VIEntry* callee) {
    return CodeProcBoundary("VIEntrance", int32_t{0}, [&] { return Enter(caller, callee); });
}

uintptr_t VIExit(VIEntry* callee) {
    return CodeProcBoundary("VIExit", uintptr_t{1}, [&] { return Exit(callee); });
}

void VIEnt(void) {}

}  // extern "C"
