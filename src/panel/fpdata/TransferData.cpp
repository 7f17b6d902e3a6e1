/*
 * Carries values between the diagram and the panel through each object's transfer value, with two
 * flags that say which side has yet to take it. WriteDCOTransferData stores a value, sets the
 * flags by mode and queues an update when the panel is owed one and wants it. The queue later
 * calls UpdateFPDCOFromTransfer, which copies the transfer value to the panel value and tells
 * charts and hooks. Panel changes go the other way through UpdateDCOFromDS. Value and flags change
 * together under the record's lock, while hooks and queueing run outside it.
 */
#include "panel/fpdata/TransferData.h"

#include <cstring>

#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSettings.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/OccurrenceManager.h"
#include "panel/fpdata/ChartRecords.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/TransferProfiling.h"
#include "panel/fpdata/UpdateQueue.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace zb::fpdata {

std::atomic<int32_t> gUserAction{0};

namespace {

constexpr char kModule[] = "panel/fpexec";
constexpr uint32_t kNoShrinkVIFlag = 0x20000;
constexpr int32_t kValueSlots = 4;

// Where slot n (1 the panel value) starts, counting from the panel value.
uint8_t* SlotAfter(DCOView const& v, uint8_t* slot, TDR const& type) {
    auto const base = reinterpret_cast<uint8_t*>(v.ds);
    // Offsets count from the data space header: a slot at offset 100 with size 6 hands 106 to
    // AlignDatumCore, which places the next value of the type. The result is null when DSAddress
    // refuses the range, and callers test for that.
    int64_t const next = type.AlignDatumCore(static_cast<int32_t>(slot - base + v.size), 0);
    return static_cast<uint8_t*>(DSAddress(v.ds, next, v.size));
}

}  // namespace

bool HasRemoteObserver(DSHeader const* ds) {
    return AskFPHook(gFPDataHooks.viHasRemotePanelObserver, false, static_cast<VirtualInstrument*>(ds->vi));
}

bool PanelWantsUpdate(DSHeader const* ds, uint8_t notifyFlags, bool remoteObserver) {
    // A remote observer is enough by itself, even when no front panel is loaded.
    if (remoteObserver)
        return true;
    if (!RelaxedLoad(ds->frontPanel))
        return false;
    return (notifyFlags & kNotifyRemote) || (RelaxedLoad(ds->panelNotify) && !(notifyFlags & kNotifyNoLocal));
}

MgErr WriteDCOTransferData(DSHeader* ds, uint32_t index, void* source, int32_t mode, QElement* element,
                           void* profile) {
    if (!ds)
        return mgNoErr;
    TransferProfiling const profiling(element, profile);
    // A plain kWritePanel is dropped with mgNoErr while panelActivity[0] is 0. kWritePanelForced
    // gets past that test and then acts as kWritePanel; kWriteBoth does not depend on it.
    bool force = RelaxedLoad(ds->panelActivity[0]) != 0 || mode == kWriteDiagram;
    if (mode == kWritePanelForced) {
        force = true;
        mode = kWritePanel;
    }
    DCOView v;
    if ((!force && mode != kWriteBoth) || !source || !ViewDCO(ds, index, &v))
        return mgNoErr;
    // Asked before locking, so the hook does not run while the record's mutex is held.
    bool const remote = mode != kWriteDiagram && HasRemoteObserver(ds);
    MgErr err = mgNoErr;
    bool queue = false;
    bool signal = false;
    {
        DCOTransferRecord* const rec = v.record;
        FPLock const lock(rec->mutex);
        bool owed = false;
        // A diagram write owes the panel nothing. For the other modes, a value still pending with
        // updateOwed 0 means an update is on its way and will pick up the new value, so none is
        // owed.
        if (mode == kWriteDiagram)
            rec->updateOwed = 0;
        else
            owed = rec->updateOwed || !rec->pendingForPanel;
        bool copied = true;
        // Equal bytes skip both the copy and the update. When no update is owed the value is
        // copied without comparing.
        if (v.ByteComparable() && owed && !rec->neverCompare && std::memcmp(source, v.transfer, v.size) == 0) {
            copied = false;
            owed = false;
        } else {
            err = CopyDCOValue(ds, v.entry, source, v.transfer);
        }
        if (copied && err == mgNoErr) {
            // Each side's byte is set or cleared by the mode.
            rec->pendingForPanel = mode != kWriteDiagram;
            // kWritePanel leaves pendingForPanel 1 and newForDiagram 0, kWriteDiagram 0 and 1,
            // kWriteBoth 1 and 1.
            rec->newForDiagram = mode != kWritePanel;
            signal = mode == kWriteDiagram;
        } else if (!copied && mode == kWriteBoth) {
            // The diagram still counts this as a new write, although the value did not change.
            rec->newForDiagram = 1;
        }
        queue = owed && PanelWantsUpdate(ds, rec->notifyFlags, remote);
        if (queue)
            rec->updateOwed = 0;
    }
    // The exchange uses the mark up, so one user action signals once. Writes in other modes stop
    // at the first test and leave the mark for a diagram write.
    if (signal && gUserAction.exchange(0, std::memory_order_acq_rel))
        SignalFPActivity(ds);
    if (queue)
        err = QueueUpdate(ds, index, 0, kUQDCOUpdate);
    return err;
}

MgErr ReadDCOTransferData(DSHeader* ds, uint32_t index, void* destination, int32_t mode, QElement* element,
                          void* profile) {
    TransferProfiling const profiling(element, profile);
    DCOView v;
    if (!destination || !ViewDCO(ds, index, &v))
        return mgNoErr;
    DCOTransferRecord* const rec = v.record;
    FPLock const lock(rec->mutex);
    // kReadAlways copies whatever the flags say and clears neither. The other modes leave the
    // destination untouched when their flag is 0.
    bool const take = mode == kReadAlways || (mode == kReadDiagram && rec->newForDiagram) ||
                      (mode == kReadPanel && rec->pendingForPanel);
    if (!take)
        return mgNoErr;
    MgErr const err = CopyDCOValue(ds, v.entry, v.transfer, destination);
    if (mode == kReadDiagram)
        rec->newForDiagram = 0;
    else if (mode == kReadPanel)
        rec->pendingForPanel = 0;
    return err;
}

void UpdateFPDCOFromTransfer(DSHeader* ds, int32_t index, void* panel) {
    if (!ds || ds->dcoCount == 0 || ds->dcoTableOffset == 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "No FPDCOTable Entry";
        return;
    }
    DCOView v;
    if (index < 0 || index >= ds->dcoCount || !ViewDCO(ds, index, &v)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "FPDCO index out of table range";
        return;
    }
    ExecSettings const& s = GetExecSettings();
    // With both settings on, the panel value is saved in the slot after the transfer value. This
    // has to come before the copy below, which overwrites it.
    if (s.useOldData.load(std::memory_order_relaxed) && s.useOldDataOnArrays.load(std::memory_order_relaxed)) {
        if (uint8_t* const previous = SlotAfter(v, v.transfer, v.ValueType()))
            CopyDCOValue(ds, v.entry, v.panel, previous);
    }
    {
        // Copy and flag share one hold of the lock. A write landing between them would otherwise
        // have its pending mark cleared without reaching the panel.
        FPLock const lock(v.record->mutex);
        CopyDCOValue(ds, v.entry, v.transfer, v.panel);
        v.record->pendingForPanel = 0;
    }
    // Runs after the record's lock is released, since chart records have a lock of their own.
    UpdateChartHistoryRecord(ds, index);
    if (panel)
        CallFPHook(gFPDataHooks.rtRemotePanelUpdate, DataSpaceOf(ds), index);
    CallFPHook(gFPDataHooks.fppObjectChanged, ds, index);
}

void UpdateDCOFromDS(DSHeader* ds, int32_t index, int32_t notifyProtocol) {
    DCOView v;
    if (!ViewDCO(ds, index, &v))
        return;
    // kWriteDiagram queues no update, so a value that came from the panel is not sent back to it.
    WriteDCOTransferData(ds, static_cast<uint32_t>(index), v.panel, kWriteDiagram, nullptr, nullptr);
    if (notifyProtocol)
        CallFPHook(gFPDataHooks.fppObjectUpdated, ds, index);
}

int32_t FetchPendingDCOValue(DSHeader* ds, uint32_t index) {
    DCOView v;
    if (!ViewDCO(ds, index, &v))
        return 0;
    uint8_t notify = 0;
    {
        FPLock const lock(v.record->mutex);
        if (!v.record->pendingForPanel)
            return 0;
        notify = v.record->notifyFlags;
    }
    // ReadDCOTransferData locks the record itself, so the lock above is already released. It tests
    // pendingForPanel again and copies nothing if another reader took the value meanwhile.
    ReadDCOTransferData(ds, index, v.panel, kReadPanel, nullptr, nullptr);
    return (notify & kNotifyNoLocal) ? 0 : 1;
}

void SetDCOTransferFlags(DSHeader* ds, int32_t index, uint8_t set, uint8_t clear, int32_t) {
    DCOView v;
    if (!ViewDCO(ds, index, &v))
        return;
    FPLock const lock(v.record->mutex);
    // Clearing comes first, so a bit named in both masks ends up set. Flags 6 with clear 2 and set
    // 1 become 5.
    v.record->notifyFlags = static_cast<uint8_t>((v.record->notifyFlags & ~clear) | set);
}

void SetDCOPanelNotify(DataSpace* dsh, void* panel, int32_t index, int32_t) {
    DSHeader* const ds = dsh ? dsh->Header() : nullptr;
    if (!ds)
        return;
    if (HasRemoteObserver(ds))
        SetDCOTransferFlags(ds, index, kNotifyRemote, kNotifyNoLocal, 0);
    else if (panel)
        SetDCOTransferFlags(ds, index, 0, kNotifyRemote, 0);
    else
        SetDCOTransferFlags(ds, index, 0, kNotifyNoLocal | kNotifyRemote, 0);
}

MgErr InitDisposeDCOTransferRec(DCOTransferRecord* record, int32_t create) {
    if (!record)
        return mgArgErr;
    if (create)
        return ThMutexCreate(&record->mutex, nullptr);
    ThMutexDestroy(record->mutex);
    // Nulled so that the record does not keep a pointer to a destroyed mutex.
    record->mutex = nullptr;
    return mgNoErr;
}

void SignalFPActivity(DSHeader* ds) {
    if (!ds)
        return;
    auto* const vi = static_cast<VirtualInstrument*>(ds->vi);
    if (AskFPHook(gFPDataHooks.fppSendActivity, false, vi))
        return;
    DataSpace* first = vi ? vi->GetDataBlock() : nullptr;
    if (!first) {
        if (ds->occurrence)
            Occur(ds->occurrence);
        return;
    }
    // Each data space in the chain has its own occurrence, and 0 means there is none to fire.
    // Without a data block, just the one of ds is fired above.
    for (DataSpace* d = first; d && d->Header(); d = static_cast<DataSpace*>(d->Header()->nextDataSpace))
        if (uint32_t const occ = d->Header()->occurrence)
            Occur(occ);
}

int32_t ShrinkDCOData(DataSpace* dsh) {
    DSHeader* const ds = dsh ? dsh->Header() : nullptr;
    if (!ds)
        return 0;
    int32_t total = 0;
    auto* const vi = static_cast<VirtualInstrument*>(ds->vi);
    if (!vi || !(vi->GetVIFlags() & kNoShrinkVIFlag))
        for (int32_t i = 0; i < ds->dcoCount; ++i) {
            DCOView v;
            if (!ViewDCO(ds, i, &v) || v.ByteComparable())
                continue;
            TDR const type = v.ValueType();
            // Four steps from the panel value, slot 1, lead to slot 5, and one more to slot 6. An
            // object for which either cannot be addressed is skipped.
            uint8_t* fifth = v.panel;
            for (int32_t step = 0; step < kValueSlots && fifth; ++step)
                fifth = SlotAfter(v, fifth, type);
            uint8_t* const sixth = fifth ? SlotAfter(v, fifth, type) : nullptr;
            if (!sixth)
                continue;
            int32_t const released = type.ShrinkData(static_cast<uint32_t>(v.size), fifth, sixth, 0);
            // With kEntNoShrinkCount set the values are shrunk all the same, but the bytes are not
            // counted and the diagram is not told.
            if (released > 0 && !v.Byte(kEntNoShrinkCount)) {
                total += released;
                FPLock const lock(v.record->mutex);
                v.record->newForDiagram = 1;
            }
        }
    return total;
}

}  // namespace zb::fpdata
