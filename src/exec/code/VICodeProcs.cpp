#include "exec/code/VICodeProcs.h"

#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/DataSpaceTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/code/ResetList.h"
#include "exec/code/Skidoodle.h"
#include "exec/sched/VICodeVIServices.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIReset.h"

namespace {

// Run stages the Go procedure starts with.
constexpr int32_t kStageFromTop = 0;
constexpr int32_t kStageLinked = 2;
constexpr int32_t kStageWithParameters = 23;
constexpr int16_t kStandardVI = 2;

VirtualInstrument* VIOf(DSHeader* h) {
    return static_cast<VirtualInstrument*>(h->vi);
}

// The code address at the offset, 0 without code.
uintptr_t CodeAt(DSHeader* h, int32_t offset) {
    return h->codeBase ? h->codeBase + static_cast<uint32_t>(offset) : 0;
}

QElement* RestartVIElement(DSHeader* h, bool retry) {
    DSInfo const* const info = DSInfoPtr(DataSpaceOf(h));
    QElement* const element = &h->viEntry.element;
    element->resume = info ? CodeAt(h, retry ? info->retryOffset : info->resumeOffset) : 0;
    h->resetState = 0;
    if (retry) {
        RelaxedStore(h->retryRequested, 1);
        return element;
    }
    for (int32_t i = 0, n = DCOCount(h); i < n; ++i) {
        DCORecord const* const record = DCOAt(h, i);
        uint8_t* const datum = DCODatum(h, record);
        if (!record->refreshOnResume || record->terminal < 0 || !datum || !datum[kDatumPending])
            continue;
        CallDCOCopyFrOpProc(DataSpaceOf(h), i, nullptr);
        datum[kDatumUpdated] = 1;
    }
    return element;
}

void Dispose(DSHeader* h) {
    if (!h->initialized)
        return;
    TraceToolRemoveDataSpace(h);
    RelaxedStore(h->initialized, 0);
    for (int32_t i = 0, n = DCOCount(h); i < n; ++i) {
        DCORecord const* const record = DCOAt(h, i);
        if (void** const slot = DCOSlot(h, record))
            *slot = nullptr;
        if (uint8_t* const datum = DCODatum(h, record))
            InitDisposeDCODatumMutex(datum, 0);
    }
    DisposeAfterProbeFields(DataSpaceOf(h));
    if (ResetListContains(h))
        ResetDSRemove(h);
    DisposeDebugState(h);
}

}  // namespace

extern "C" {

void NormalVIGoProc(DSHeader* ds) {
    CodeProcBoundaryVoid("NormalVIGoProc", [&] {
        if (!ds)
            return;
        ds->topElement.resume = reinterpret_cast<uintptr_t>(&Skidoodle);
        int32_t stage = kStageFromTop;
        if (ds->linkedDataSpace)
            stage = kStageLinked;
        else if (ExecVIType(VIOf(ds)) == kStandardVI && VICodeHasParamSource(VIOf(ds)))
            stage = kStageWithParameters;
        ds->topElement.runStage = stage;
    });
}

QElement* NormalVIRetryProc(DSHeader* ds) {
    return CodeProcBoundary("NormalVIRetryProc", static_cast<QElement*>(nullptr),
                            [&] { return ds ? RestartVIElement(ds, true) : nullptr; });
}

QElement* NormalVIResumeProc(DSHeader* ds) {
    return CodeProcBoundary("NormalVIResumeProc", static_cast<QElement*>(nullptr),
                            [&] { return ds ? RestartVIElement(ds, false) : nullptr; });
}

uintptr_t NormalVIResetProc(DSHeader* ds, QElement* element) {
    return CodeProcBoundary("NormalVIResetProc", uintptr_t{0}, [&]() -> uintptr_t {
        if (!ds || (ExecVIFlags(VIOf(ds)) & kVIFlagSubroutine))
            return reinterpret_cast<uintptr_t>(element);
        return static_cast<uintptr_t>(RemQEVIEntry(element, &ds->viEntry));
    });
}

MgErr NormalVIErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi) {
    return CodeProcBoundary("NormalVIErrorStopProc", bogusError, [&]() -> MgErr {
        if (!ds)
            return mgArgErr;
        QElement* const owner = RelaxedLoad(ds->viEntry.owner);
        if (!owner || owner == &ds->topElement || !owner->ds || owner->ds == ds) {
            TopLevelErrorStop(ds, vi, node, err);
            return mgNoErr;
        }
        return CodeErrorStopMsg(DataSpaceOf(owner->ds), node, err, vi);
    });
}

void NormalVIDisposeProc(DSHeader* ds) {
    CodeProcBoundaryVoid("NormalVIDisposeProc", [&] {
        if (ds)
            Dispose(ds);
    });
}

MgErr NormalVILoadProc(DSHeader* ds) {
    return CodeProcBoundary("NormalVILoadProc", bogusError, [&]() -> MgErr {
        if (!ds)
            return mgArgErr;
        NormalVISetAllDfltsProc(ds, 0);
        for (int32_t i = 0, n = DCOCount(ds); i < n; ++i)
            if (void* const value = DCODefault(ds, DCOAt(ds, i)))
                ReadDCOTransferData(ds, i, value, 1, nullptr, nullptr);
        return mgNoErr;
    });
}

}  // extern "C"
