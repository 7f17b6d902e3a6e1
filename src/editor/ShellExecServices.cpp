/*
 * Connects the execution system and the shell in both directions: the execution system gets the
 * shell's posting functions, and the main event table gets the execution system's run, reset and
 * error-stop handlers.
 */
#include "editor/ShellExecServices.h"

#include "editor/EventPosting.h"
#include "editor/MainEventServices.h"
#include "exec/core/DataSpace.h"
#include "exec/core/ExecContextCommands.h"
#include "exec/core/ExecPosting.h"
#include "exec/core/TopLevelRun.h"
#include "exec/core/VIReset.h"

void InstallShellExecServices() {
    gExecPostZBMessage.store(WPostZBMessage);
    gExecPostUserProc.store(WPostUserProc);
    MainEventServices& events = GetMainEventServices();
    events.execDoResetCommand = [](VirtualInstrument* vi) { ExecDoResetCommand(vi); };
    events.execResetVI = ExecResetVI;
    events.finishTopLevelVIRun = FinishTopLevelRun;
    events.settleVIRunState = SettleVIRunState;
    // The values arrive as pointer-sized integers. The VI is turned back into a pointer, and node,
    // code and serial are narrowed to 32 bits.
    events.reportVIErrorStop = [](DataSpace* ds, intptr_t vi, intptr_t node, intptr_t code, intptr_t serial) {
        HandleTopLevelErrorStop(ds, reinterpret_cast<VirtualInstrument*>(vi), static_cast<int32_t>(node),
                                static_cast<MgErr>(code), static_cast<uint32_t>(serial));
    };
    events.recoverDeferredDeallocation = [](DSHeader* ds, void* element) {
        AnxiousDeallocation(DataSpaceOf(ds), static_cast<QElement*>(element));
    };
}
