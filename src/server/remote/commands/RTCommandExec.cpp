#include "context/app/ZBContext.h"
#include "context/execbehavior/TargetExecBehavior.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/download/RTProfiling.h"

static const char _rcsid_[] = "";

namespace {

// Only a suspended VI that a call is still inside holds an element to go
// on with; for any other the code messages would start one from nowhere.
bool HoldsSuspendedElement(VirtualInstrument* vi, DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    return vi && h && VIExecStateOf(vi) == kExecStatePaused && RelaxedLoad(h->viEntry.owner) != nullptr;
}

void ReportNone(char const* missing) {
    DebugStream("server/rtcommandexec", __LINE__, _rcsid_, kDWarn) << missing;
}

// The behaviour of the context of the data space's VI; the dispatch runs on
// the user-interface thread, which the behaviour belongs to.
TargetExecBehavior* BehaviorOf(DataSpace* ds) {
    ZBContext* const context = ds ? ExecVIContext(ds->VI()) : nullptr;
    return context ? context->GetExecBehavior() : nullptr;
}

}  // namespace

void InstallRTCommandExecHooks() {
    RTCommandHooks& hooks = GetRTCommandHooks();
    hooks.canGo = LocalGoRights;
    hooks.callGoProc = [](DataSpace* ds, int32_t priority) {
        if (TargetExecBehavior* const behavior = BehaviorOf(ds))
            behavior->CallGoProcSelect(ds, priority);
    };
    hooks.resumeVI = [](VirtualInstrument* vi, DataSpace* ds) {
        if (HoldsSuspendedElement(vi, ds))
            ResumeVIQueueElement(ds);
        else
            ReportNone("CodeResumeMsg returned NULL");
    };
    hooks.retryVI = [](VirtualInstrument* vi, DataSpace* ds) {
        if (HoldsSuspendedElement(vi, ds))
            RetryVIQueueElement(vi);
        else
            ReportNone("CodeRetryMsg returned NULL");
    };
    hooks.stopContextProfiling = [] { SetContextProfiling(false); };
}
