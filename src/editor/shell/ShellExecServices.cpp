#include "editor/shell/ShellExecServices.h"

#include "editor/base/MainEventServices.h"
#include "editor/events/EventFilter.h"
#include "editor/events/EventPosting.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPosting.h"
#include "exec/sync/PostedProcHooks.h"
#include "exec/kernel/TopLevelRun.h"
#include "exec/code/VIReset.h"

// The execution layer posts and purges its messages under this code.
static_assert(kWEvZBMessage == kExecMessageEvent);

void InstallShellExecServices() {
    gExecPostZBMessage.store(WPostZBMessage);
    gExecPostUserProc.store(WPostUserProc);
    gExecLoopMaskIsBusy.store(LoopMaskIsBusy);
    MainEventServices& events = GetMainEventServices();
    events.execDoResetCommand = [](VirtualInstrument* vi) { ExecDoResetCommand(vi); };
    events.execResetVI = ExecResetVI;
    events.finishTopLevelVIRun = FinishTopLevelRun;
    events.settleVIRunState = SettleVIRunState;
    events.reportVIErrorStop = [](DataSpace* ds, intptr_t vi, intptr_t node, intptr_t code, intptr_t serial) {
        HandleTopLevelErrorStop(ds, reinterpret_cast<VirtualInstrument*>(vi), static_cast<int32_t>(node),
                                static_cast<MgErr>(code), static_cast<uint32_t>(serial));
    };
    events.recoverDeferredDeallocation = [](DSHeader* ds, void* element) {
        AnxiousDeallocation(DataSpaceOf(ds), static_cast<QElement*>(element));
    };
}
