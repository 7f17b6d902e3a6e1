#include "context/app/ZBContext.h"
#include "context/execbehavior/TargetExecBehavior.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/DefaultExecBehavior.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/sched/ExecVIServices.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/download/RTProfiling.h"

namespace {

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
    hooks.resumeVI = [](VirtualInstrument*, DataSpace* ds) { ResumeVIQueueElement(ds); };
    hooks.retryVI = [](VirtualInstrument* vi, DataSpace*) { RetryVIQueueElement(vi); };
    hooks.stopContextProfiling = [] { SetContextProfiling(false); };
}
