/*
 * Wraps some of the hooks of the execution interface in plain functions, so that callers need not
 * test whether a layer has installed its procedure. Each wrapper loads its slot once, and then
 * calls the hook or gives its fallback answer.
 */
#include "exec/sched/ExecCommandServices.h"

#include "exec/sched/VIExecState.h"

ExecCommandHooks gExecCommandHooks;

namespace {

// A null argument is answered like a missing hook, so an installed hook is not called with null
// through here.
template <class R, class Fn, class Arg>
R Ask(HookSlot<Fn> const& slot, R without, Arg arg) {
    Fn const fn = slot.load();
    return fn && arg ? static_cast<R>(fn(arg)) : without;
}

template <class Fn, class Arg>
void Tell(HookSlot<Fn> const& slot, Arg arg) {
    if (Fn const fn = slot.load(); fn && arg)
        fn(arg);
}

}  // namespace

int32_t CheckVITreeCode(VirtualInstrument* vi, int32_t flag) {
    auto const check = gExecCommandHooks.checkVITreeCode.load();
    return check && vi ? check(vi, flag) : 0;
}

void VIMarkForGo(VirtualInstrument* vi) {
    // The hook's result is dropped; the mark cannot stop a run.
    if (auto const mark = gExecCommandHooks.viMarkForGo.load(); mark && vi)
        mark(vi, 0);
}

void VIStartRunningTopLevel(VirtualInstrument* vi) {
    // A null VI does nothing on either path.
    if (auto const start = gExecCommandHooks.viStartRunningTopLevel.load(); start && vi)
        start(vi);
    else if (vi)
        PrepareVIForRun(vi);
}

void UpdateCallersAtRunStart(VirtualInstrument* vi) {
    Tell(gExecCommandHooks.updateCallersAtRunStart, vi);
}

void VIPause(VirtualInstrument* vi) {
    Tell(gExecCommandHooks.viPause, vi);
}

void VIUpdatePanelAfterReset(VirtualInstrument* vi) {
    Tell(gExecCommandHooks.viUpdatePanelAfterReset, vi);
}

DataSpace* FirstCloneInstanceDS(VirtualInstrument* vi) {
    return Ask<DataSpace*>(gExecCommandHooks.firstCloneInstance, nullptr, vi);
}

void* CloneRecordOf(DataSpace* ds) {
    return Ask<void*>(gExecCommandHooks.cloneRecord, nullptr, ds);
}

bool CloneRunsTopLevel(void* record) {
    return Ask<bool>(gExecCommandHooks.cloneRunsTopLevel, false, record);
}

bool RunsOnVIRef(DataSpace* ds) {
    return Ask<bool>(gExecCommandHooks.runningVIRef, false, ds);
}

int32_t OnRunningVI(VirtualInstrument* vi) {
    auto const on = gExecCommandHooks.onRunningVI.load();
    // Unlike the other wrappers, this one passes a null VI on to the hook.
    return on ? on(vi) : 1;
}
