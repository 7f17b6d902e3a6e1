/*
 * Each call is handed on, arguments unchanged, to the slot of the panel layer's table that belongs
 * to it, and the installed procedure's answer comes back as the result. An empty slot counts as
 * success, so callers need no test for a program without panels.
 */
#include "exec/sched/ExecPanelData.h"

ExecPanelDataHooks gExecPanelDataHooks;

namespace {

template <class Fn, class... A>
MgErr Forward(HookSlot<Fn> const& slot, A... args) {
    // Loaded once into a local, so the pointer tested is also the one called.
    Fn const fn = slot.load();
    return fn ? fn(args...) : mgNoErr;
}

}  // namespace

MgErr WriteDCOTransferData(DSHeader* ds, int32_t dcoIndex, void* value, int32_t mode, QElement* element,
                           void* transfer) {
    return Forward(gExecPanelDataHooks.writeDCOTransferData, ds, dcoIndex, value, mode, element, transfer);
}

MgErr ReadDCOTransferData(DSHeader* ds, int32_t dcoIndex, void* value, int32_t mode, QElement* element,
                          void* transfer) {
    return Forward(gExecPanelDataHooks.readDCOTransferData, ds, dcoIndex, value, mode, element, transfer);
}

MgErr SetUpDCODatum(DSHeader* ds, int32_t dcoIndex) {
    return Forward(gExecPanelDataHooks.setUpDCODatum, ds, dcoIndex);
}

MgErr InitDisposeDCODatumMutex(void* datum, int32_t create) {
    return Forward(gExecPanelDataHooks.initDisposeDCODatumMutex, datum, create);
}

MgErr QueueUpdate(DSHeader* ds, int32_t zero, int32_t elementIndex, int32_t mode) {
    return Forward(gExecPanelDataHooks.queueUpdate, ds, zero, elementIndex, mode);
}
