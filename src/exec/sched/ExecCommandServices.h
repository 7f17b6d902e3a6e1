// What running, retrying, resuming and resetting a VI through the execution
// interface needs of the layers above the execution system: the shell's
// checks and notices around a run, the panel's refreshes, clone records of
// reentrant instances, running VI references, the project layer's consent
// and the proxy layer's reset. Those layers install them at start-up; until
// then each gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"

class DataSpace;
class VirtualInstrument;

struct ExecCommandHooks {
    // CheckVITreeCode: nonzero when the code of a runnable VI of the tree
    // still needs work. Without it: 0, the code is ready.
    HookSlot<int32_t (*)(VirtualInstrument* vi, int32_t flag)> checkVITreeCode{"ExecCommandServices.checkVITreeCode"};
    // The Go preparation of the shell: VIMarkForGo, then
    // VIStartRunningTopLevel. Without them: no mark, and the state is set
    // running (PrepareVIForRun) without a notice.
    HookSlot<int32_t (*)(VirtualInstrument* vi, int32_t mode)> viMarkForGo{"ExecCommandServices.viMarkForGo"};
    HookSlot<void (*)(VirtualInstrument* vi)> viStartRunningTopLevel{"ExecCommandServices.viStartRunningTopLevel"};
    // UpdateCallersAtRunStart. Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> updateCallersAtRunStart{
        "ExecCommandServices.updateCallersAtRunStart"};
    // VIPause and VIUpdatePanelAfterReset. Without them: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> viPause{"ExecCommandServices.viPause"};
    HookSlot<void (*)(VirtualInstrument* vi)> viUpdatePanelAfterReset{
        "ExecCommandServices.viUpdatePanelAfterReset"};
    // The VI's panel must be refreshed after a reset. Without it: no.
    HookSlot<bool (*)(VirtualInstrument* vi)> panelNeedsUpdateAfterReset{
        "ExecCommandServices.panelNeedsUpdateAfterReset"};
    // IsValidVI. Without it: no, nothing is reported after a reset.
    HookSlot<bool (*)(VirtualInstrument* vi)> isValidVI{"ExecCommandServices.isValidVI"};
    // The reset of the data space, told to the host-target protocol.
    // Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi, DataSpace* ds)> reportResetToHost{
        "ExecCommandServices.reportResetToHost"};
    // The data space of the VI's first clone instance. Without it: none.
    HookSlot<DataSpace* (*)(VirtualInstrument* vi)> firstCloneInstance{"ExecCommandServices.firstCloneInstance"};
    // The clone record (reentrant instance) that owns the data space, its
    // VI and its running-top-level mark. Without them: none.
    HookSlot<void* (*)(DataSpace* ds)> cloneRecord{"ExecCommandServices.cloneRecord"};
    HookSlot<VirtualInstrument* (*)(void* record)> cloneRecordVI{"ExecCommandServices.cloneRecordVI"};
    HookSlot<bool (*)(void* record)> cloneRunsTopLevel{"ExecCommandServices.cloneRunsTopLevel"};
    HookSlot<void (*)(void* record, bool running)> setCloneRunsTopLevel{"ExecCommandServices.setCloneRunsTopLevel"};
    // The data space belongs to a VI reference that runs top level. Without
    // it: no.
    HookSlot<bool (*)(DataSpace* ds)> runningVIRef{"ExecCommandServices.runningVIRef"};
    // OnRunningVI of the project layer: 0 refuses the run. Without it: 1.
    HookSlot<int32_t (*)(VirtualInstrument* vi)> onRunningVI{"ExecCommandServices.onRunningVI"};
    // The proxy layer's reset of a proxy caller. Without it: nothing.
    HookSlot<void (*)(DataSpace* ds, int32_t wait)> proxyResetVI{"ExecCommandServices.proxyResetVI"};
    // The panel layer's operations for a running (8) or idle (4) VI, on the
    // user-interface system. Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi, int32_t state, DataSpace* ds)> applyVIState{
        "ExecCommandServices.applyVIState"};
};

extern ExecCommandHooks gExecCommandHooks;

// Each with its answer without a hook.
int32_t CheckVITreeCode(VirtualInstrument* vi, int32_t flag);
void VIMarkForGo(VirtualInstrument* vi);
void VIStartRunningTopLevel(VirtualInstrument* vi);
void UpdateCallersAtRunStart(VirtualInstrument* vi);
void VIPause(VirtualInstrument* vi);
void VIUpdatePanelAfterReset(VirtualInstrument* vi);
DataSpace* FirstCloneInstanceDS(VirtualInstrument* vi);
void* CloneRecordOf(DataSpace* ds);
bool CloneRunsTopLevel(void* record);
bool RunsOnVIRef(DataSpace* ds);
int32_t OnRunningVI(VirtualInstrument* vi);
