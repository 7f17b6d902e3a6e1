// What the code procedures need of the front-panel data layer: the transfer
// buffers of the front-panel data objects (DCOs), the datum set-up and its
// mutex, and the panel update queue. That layer sits above this one and
// installs these at start-up; until then there are no panels, every write
// and update goes nowhere, a read leaves the value as it is, and each
// answers 0.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

using DCOTransferFn = MgErr (*)(DSHeader* ds, int32_t dcoIndex, void* value, int32_t mode, QElement* element,
                                void* transfer);

struct ExecPanelDataHooks {
    // WriteDCOTransferData: the value into the object's transfer buffer,
    // with its panel update.
    HookSlot<DCOTransferFn> writeDCOTransferData{"ExecPanelDataServices.writeDCOTransferData"};
    // ReadDCOTransferData: the transfer buffer into the value.
    HookSlot<DCOTransferFn> readDCOTransferData{"ExecPanelDataServices.readDCOTransferData"};
    // The object's datum: its element types and the header's
    // panel-notification byte.
    HookSlot<MgErr (*)(DSHeader* ds, int32_t dcoIndex)> setUpDCODatum{"ExecPanelDataServices.setUpDCODatum"};
    // InitDisposeDCODatumMutex: creates (create nonzero) or destroys the
    // mutex in the datum's second word.
    HookSlot<MgErr (*)(void* datum, int32_t create)> initDisposeDCODatumMutex{
        "ExecPanelDataServices.initDisposeDCODatumMutex"};
    // QueueUpdate (header, 0, element index, mode).
    HookSlot<MgErr (*)(DSHeader* ds, int32_t zero, int32_t elementIndex, int32_t mode)> queueUpdate{
        "ExecPanelDataServices.queueUpdate"};
};

extern ExecPanelDataHooks gExecPanelDataHooks;

MgErr WriteDCOTransferData(DSHeader* ds, int32_t dcoIndex, void* value, int32_t mode, QElement* element,
                           void* transfer);
MgErr ReadDCOTransferData(DSHeader* ds, int32_t dcoIndex, void* value, int32_t mode, QElement* element,
                          void* transfer);
MgErr SetUpDCODatum(DSHeader* ds, int32_t dcoIndex);
MgErr InitDisposeDCODatumMutex(void* datum, int32_t create);
MgErr QueueUpdate(DSHeader* ds, int32_t zero, int32_t elementIndex, int32_t mode);
