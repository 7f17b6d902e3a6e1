// What the reservation, the code messages and the end of a top-level run
// need of the layers above: the shell's reservation and state of VIs, clone
// instances and panels, the front-panel data of a data space and the
// host-target and front-panel protocols. Those layers install them at
// start-up; until then each does what is stated with it.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

struct ExecRunHooks {
    // ReserveVI / UnreserveVI: the VI's reservation count after the change.
    // Without them: nothing is reserved, 0 and -1 (no callee is walked).
    HookSlot<int32_t (*)(VirtualInstrument* vi, int32_t flag)> reserveVI{"ExecRunServices.reserveVI"};
    HookSlot<int32_t (*)(VirtualInstrument* vi)> unreserveVI{"ExecRunServices.unreserveVI"};
    // RecomputeVIState, UpdateCallersAtRunEnd, CheckAnyVIRunning. Without
    // them: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> recomputeVIState{"ExecRunServices.recomputeVIState"};
    HookSlot<void (*)(VirtualInstrument* vi)> updateCallersAtRunEnd{"ExecRunServices.updateCallersAtRunEnd"};
    HookSlot<void (*)()> checkAnyVIRunning{"ExecRunServices.checkAnyVIRunning"};
    // A clone's instances: whether it has them, and making them (the panel
    // of the VI, or null). Without them: none is made.
    HookSlot<bool (*)(VirtualInstrument* vi)> hasCloneInstances{"ExecRunServices.hasCloneInstances"};
    HookSlot<void* (*)(VirtualInstrument* vi)> createCloneInstances{"ExecRunServices.createCloneInstances"};
    // Prepares a panel attached to the data space. Without it: nothing.
    HookSlot<void (*)(DataSpace* ds, void* panel)> prepareFrontPanel{"ExecRunServices.prepareFrontPanel"};
    // Every DCO of the data space bound to the panel (null: none), and
    // whether the front-panel protocol keeps the VI's panel. Without them:
    // nothing, no.
    HookSlot<void (*)(DataSpace* ds, void* panel, int32_t mode)> rebindDCOs{"ExecRunServices.rebindDCOs"};
    HookSlot<bool (*)(VirtualInstrument* vi)> fppKeepsPanel{"ExecRunServices.fppKeepsPanel"};
    // The VI's library holds it for compiling; the VI told that its
    // compile is no longer pending. Without them: no, nothing.
    HookSlot<bool (*)(VirtualInstrument* vi)> libraryHoldsForCompile{"ExecRunServices.libraryHoldsForCompile"};
    HookSlot<void (*)(VirtualInstrument* vi)> compileNoLongerPending{"ExecRunServices.compileNoLongerPending"};
    // ProcessUpdateQueue, UpdateDCOFromDS, UpdateDCOTypesFromDS. Without
    // them: nothing.
    HookSlot<void (*)(DataSpace* ds)> processUpdateQueue{"ExecRunServices.processUpdateQueue"};
    HookSlot<void (*)(DSHeader* ds, int32_t dcoIndex)> updateDCOFromDS{"ExecRunServices.updateDCOFromDS"};
    HookSlot<void (*)(DataSpace* ds)> updateDCOTypesFromDS{"ExecRunServices.updateDCOTypesFromDS"};
    // Shrinks the DCO data of the data space: the bytes freed. Without it: 0.
    HookSlot<int32_t (*)(DataSpace* ds)> shrinkDCOData{"ExecRunServices.shrinkDCOData"};
    // The shell's notice of a VI's new state to the host and the remote
    // panels. Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> notifyVIState{"ExecRunServices.notifyVIState"};
    // The host's end of a proxy call (aborted or not) and of one run of a
    // VI running continuously. Without them: nothing.
    HookSlot<void (*)(DataSpace* ds, int32_t aborted)> finishProxyCall{"ExecRunServices.finishProxyCall"};
    HookSlot<void (*)(DataSpace* ds)> continuousRunRestart{"ExecRunServices.continuousRunRestart"};
    // The host told the state of the VI and of the VIs of its hierarchy,
    // once a top-level run of the VI ended. Without it: nothing.
    HookSlot<void (*)(VirtualInstrument* vi)> sendVITreeState{"ExecRunServices.sendVITreeState"};
    // The code-procedure tables of the front-panel protocol (VIs with flag
    // 0x40000000 in word 2) and of proxy callees. Without them: nothing.
    HookSlot<void (*)(DataSpace* ds, void* arg)> fppInitCodePtrs{"ExecRunServices.fppInitCodePtrs"};
    HookSlot<void (*)(DataSpace* ds, void* arg)> pxCalleeInitCodePtrs{"ExecRunServices.pxCalleeInitCodePtrs"};
    // SetAllDflts for a context that executes remotely. Without it: 1.
    HookSlot<MgErr (*)(DataSpace* ds, int32_t mode)> rtSetAllDflts{"ExecRunServices.rtSetAllDflts"};
};

extern ExecRunHooks gExecRunHooks;

// Calls the hook when it is installed; else nothing.
template <class Fn, class... A>
void CallRunHook(HookSlot<Fn> const& slot, A... args) {
    if (Fn const fn = slot.load())
        fn(args...);
}

// The hook's answer, or the one given without it.
template <class R, class Fn, class... A>
R AskRunHook(HookSlot<Fn> const& slot, R without, A... args) {
    Fn const fn = slot.load();
    return fn ? static_cast<R>(fn(args...)) : without;
}
