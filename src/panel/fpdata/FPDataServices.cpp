#include "panel/fpdata/FPDataServices.h"

#include <type_traits>

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecRunServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/EventQueue.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/app/WindowManager.h"
#include "panel/fpdata/ChartRecords.h"
#include "panel/fpdata/FPDataHooks.h"
#include "panel/fpdata/FlatTransfer.h"
#include "panel/fpdata/TransferData.h"
#include "panel/fpdata/UpdateBatch.h"
#include "panel/fpdata/UpdateQueue.h"

namespace {

namespace fp = zb::fpdata;

// The general failure of these routines when an exception reached their edge.
constexpr MgErr kCaughtErr = 42;

// A slot routine behind the edge that keeps exceptions out of compiled code.
template <auto Fn, class Sig = decltype(Fn)>
struct Guarded;

template <auto Fn, class R, class... A>
struct Guarded<Fn, R (*)(A...)> {
    static inline char const* s_name = "";
    static R Call(A... args) noexcept {
        if constexpr (std::is_void_v<R>)
            CodeProcBoundaryVoid(s_name, [&] { Fn(args...); });
        else
            return CodeProcBoundary(s_name, R(kCaughtErr), [&] { return Fn(args...); });
    }
    static GenCallbackSlot Row(int32_t slot, char const* name) {
        s_name = name;
        return GenCallbackSlot{slot, name, reinterpret_cast<uintptr_t>(&Call)};
    }
};

#define ZB_FP_SLOT(number, routine) Guarded<&fp::routine>::Row(number, #routine)

Wind_t** AppWindow() {
    return reinterpret_cast<Wind_t**>(wAPPWIND);
}

}  // namespace

MgErr InstallFPDataGenCallbacks() {
    GenCallbackSlot const slots[] = {
        ZB_FP_SLOT(449, WriteDCOTransferData),
        ZB_FP_SLOT(457, QueueUpdate),
        ZB_FP_SLOT(462, WriteFlatTransferData),
        ZB_FP_SLOT(463, WriteFlatHandleTransferData),
        ZB_FP_SLOT(464, ReadFlatTransferData),
        ZB_FP_SLOT(465, ReadFlatHandleTransferData),
        ZB_FP_SLOT(474, Write2DStripChartHistoryData),
        ZB_FP_SLOT(475, WriteNonFlatVectChartHistoryData),
        ZB_FP_SLOT(476, WriteVectStripChartHistoryDataUID),
        ZB_FP_SLOT(477, ReadDCOTransferData),
        ZB_FP_SLOT(478, LatchedBoolTxDataHasBeenRead),
        ZB_FP_SLOT(479, InitDisposeProtectedStripChartRec),
        ZB_FP_SLOT(480, ReadZBGlobal),
        ZB_FP_SLOT(481, WriteZBGlobal),
        ZB_FP_SLOT(713, SignalFPActivity),
    };
    return InstallGenCallbackSlots(slots, sizeof slots / sizeof slots[0]);
}

void InstallFPDataServices() {
    gExecPanelDataHooks.writeDCOTransferData.store(
        [](DSHeader* ds, int32_t index, void* value, int32_t mode, QElement* element, void* profile) {
            return fp::WriteDCOTransferData(ds, static_cast<uint32_t>(index), value, mode, element, profile);
        });
    gExecPanelDataHooks.readDCOTransferData.store(
        [](DSHeader* ds, int32_t index, void* value, int32_t mode, QElement* element, void* profile) {
            return fp::ReadDCOTransferData(ds, static_cast<uint32_t>(index), value, mode, element, profile);
        });
    gExecPanelDataHooks.initDisposeDCODatumMutex.store([](void* datum, int32_t create) {
        return fp::InitDisposeDCOTransferRec(static_cast<DCOTransferRecord*>(datum), create);
    });
    gExecPanelDataHooks.queueUpdate.store([](DSHeader* ds, int32_t a, int32_t b, int32_t kind) {
        return fp::QueueUpdate(ds, static_cast<uint32_t>(a), static_cast<uint32_t>(b), kind);
    });
    gExecRunHooks.processUpdateQueue.store([](DataSpace* ds) { fp::ProcessUpdateQueue(ds, ds->VI(), 0); });
    gExecRunHooks.updateDCOFromDS.store([](DSHeader* ds, int32_t index) { fp::UpdateDCOFromDS(ds, index, 0); });
    gExecRunHooks.shrinkDCOData.store(fp::ShrinkDCOData);
    // A panel attached to the data space, or none: each object's notify
    // flags follow it and the VI's remote-panel observers.
    gExecRunHooks.rebindDCOs.store([](DataSpace* ds, void* panel, int32_t mode) {
        DSHeader* const h = ds ? ds->Header() : nullptr;
        for (int32_t i = 0, n = h ? DCOCount(h) : 0; i < n; ++i)
            fp::SetDCOPanelNotify(ds, panel, i, mode);
    });
    VILifeHooks& life = GetVILifeHooks();
    life.newHeapUpdateQueue.store([](int32_t entries) -> void* { return fp::NewHeapUpdateQueue(entries); });
    life.disposeHeapUpdateQueue.store(
        [](void* queue) { fp::DisposeHeapUpdateQueue(static_cast<fp::HeapUpdateQueue*>(queue)); });
    life.processUpdateQueue.store(fp::ProcessUpdateQueue);
    gFPDataHooks.isLiveVI.store([](VirtualInstrument* vi) { return IsValidVI(vi) != 0; });
    gFPDataHooks.startBatchTimer.store(
        [](int32_t periodMs) { WStartTimer(AppWindow(), periodMs, fp::kTimerFlushDCOBatch); });
    gFPDataHooks.stopBatchTimer.store([] { WKillTimer(AppWindow(), fp::kTimerFlushDCOBatch); });
}
