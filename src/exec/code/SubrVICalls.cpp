#include "exec/code/SubrVICalls.h"

#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "exec/code/VICallSupport.h"
#include "exec/sched/VIInstanceRequest.h"
#include "manager/report/ProcessorGlue.h"

static const char _rcsid_[] = "";

namespace {

using namespace vicall;

constexpr char kFile[] = "exec/SubrVICalls";
constexpr uint8_t kWaitingState = 2;
constexpr uint8_t kWaitingForInstanceState = 5;

bool BadEntry(VIEntry const* entry) {
    return !entry || entry->tag != kVIEntryTag || !entry->waiting.lockWord ||
           !vicall::HeaderOf(const_cast<VIEntry*>(entry))->lockWordOption;
}

void EnterInline(QElement* caller, VIEntry* entry, ExecContext* context) {
    QElement* const element = &entry->element;
    if (RelaxedLoad(caller->state) == kSpinningState)
        RelaxedStore(caller->state, 0);
    RelaxedStore(element->owner, context);
    if (context) {
        RelaxedStore(context->current, element);
        if (!RelaxedLoad(context->subrCaller))
            RelaxedStore(context->subrCaller, caller);
    }
    std::atomic_ref<QElement*>(entry->owner).store(caller, std::memory_order_relaxed);
    SwitchElementTracing(context, caller, element);
}

int32_t Enter(QElement* caller, VIEntry* entry) {
    if (!caller || BadEntry(entry)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL or bad VIEntry pointer in SubrVIEntrance";
        return -1;
    }
    DSHeader* const ds = HeaderOf(entry);
    ExecContext* const context = ContextOf(caller);
    FillCallee(caller, ds);
    if (AtomicTestAndSet(entry->waiting.lockWord) == 0) {
        EnterInline(caller, entry, context);
        return kSubrVIEntered;
    }
    VICallSite const* const site = CallSiteOf(caller);
    if (!(CallSiteFlags(caller) & kCallSiteOtherInstance)) {
        RelaxedStore(caller->state, kSpinningState);
        RelaxedStore(caller->savedResume, RelaxedLoad(caller->resume));
        RelaxedStore(caller->savedDS, ds);
        return 0;
    }
    int32_t const instance = RequestVIInstance(caller, entry);
    if (!instance)
        return -1;
    QElement* const outer = context ? RelaxedLoad(context->subrCaller) : nullptr;
    RelaxedStore((outer ? outer : caller)->state, outer ? kWaitingForInstanceState : kWaitingState);
    DSHeader* const callerDS = caller->ds;
    CodeErrorStopMsg(DataSpaceOf(callerDS), site->node, instance,
                     callerDS ? static_cast<VirtualInstrument*>(callerDS->vi) : nullptr);
    return outer ? -1 : 0;
}

QElement* Exit(VIEntry* entry) {
    if (BadEntry(entry)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL or bad VIEntry pointer in SubrVIExit";
        return nullptr;
    }
    DSHeader* const ds = HeaderOf(entry);
    QElement* const element = &entry->element;
    QElement* const caller = std::atomic_ref<QElement*>(entry->owner).load(std::memory_order_relaxed);
    ExecContext* const context = RelaxedLoad(element->owner);
    QElement* result = nullptr;
    if (!caller) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "why no caller in SubrVIExit";
    } else {
        if (context && (RelaxedLoad(context->traceFlags) & kTraceFlagProfiling))
            FillCallee(caller, ds);
        ExitElementTracing(context, element);
        EndContextProfilingWhenOff(context);
        if (RelaxedLoad(caller->state) == kWaitingForInstanceState) {
            RelaxedStore(caller->state, kWaitingState);
        } else {
            SwitchElementTracing(context, nullptr, caller);
            result = caller;
        }
    }
    std::atomic_ref<QElement*>(entry->owner).store(nullptr, std::memory_order_relaxed);
    if (context) {
        if (caller && RelaxedLoad(context->subrCaller) == caller)
            RelaxedStore(context->subrCaller, nullptr);
        RelaxedStore(context->current, caller);
    }
    AtomicFetchAndClear(entry->waiting.lockWord);
    return result;
}

}  // namespace

extern "C" {

int32_t SubrVIEntrance(QElement* caller, VIEntry* callee) {
    return CodeProcBoundary("SubrVIEntrance", int32_t{-1}, [&] { return Enter(caller, callee); });
}

QElement* SubrVIExit(VIEntry* callee) {
    return CodeProcBoundary("SubrVIExit", static_cast<QElement*>(nullptr), [&] { return Exit(callee); });
}

}  // extern "C"
