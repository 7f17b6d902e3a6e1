// The transfer records of front-panel data objects: compiled code writes
// indicators and reads controls through them on execution threads, and the
// user-interface thread carries the panel side. The flag bytes of a record
// and its transfer value are guarded by the record's mutex.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;

namespace zb::fpdata {

// Set by the protocols around a command made on a user's behalf.
extern std::atomic<int32_t> gUserAction;

enum WriteMode : int32_t { kWritePanel = 0, kWriteDiagram = 1, kWriteBoth = 2, kWritePanelForced = 3 };
enum ReadMode : int32_t { kReadDiagram = 0, kReadPanel = 1, kReadAlways = 2 };

MgErr WriteDCOTransferData(DSHeader* ds, uint32_t index, void* source, int32_t mode, QElement* element,
                           void* profile);
MgErr ReadDCOTransferData(DSHeader* ds, uint32_t index, void* destination, int32_t mode, QElement* element,
                          void* profile);
// The update of kind 2 on the user-interface thread.
void UpdateFPDCOFromTransfer(DSHeader* ds, int32_t index, void* panel);
// The panel value changed on the panel side: a write for the diagram.
void UpdateDCOFromDS(DSHeader* ds, int32_t index, int32_t notifyProtocol);
// The pending value into the panel value; 1 when the local panel is to be
// refreshed.
int32_t FetchPendingDCOValue(DSHeader* ds, uint32_t index);
void SetDCOTransferFlags(DSHeader* ds, int32_t index, uint8_t set, uint8_t clear, int32_t ignored);
void SetDCOPanelNotify(DataSpace* dsh, void* panel, int32_t index, int32_t ignored);
MgErr InitDisposeDCOTransferRec(DCOTransferRecord* record, int32_t create);
void SignalFPActivity(DSHeader* ds);
// The bytes released by shrinking the objects' spare values.
int32_t ShrinkDCOData(DataSpace* dsh);

// Whether a write that owes the panel an update queues it.
bool PanelWantsUpdate(DSHeader const* ds, uint8_t notifyFlags, bool remoteObserver);
bool HasRemoteObserver(DSHeader const* ds);

}  // namespace zb::fpdata
