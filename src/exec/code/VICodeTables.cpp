#include "exec/code/VICodeTables.h"

#include "exec/sched/CodeProcBoundary.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/code/EmptyCodeProcs.h"
#include "exec/code/ProxyCallerProcs.h"
#include "exec/code/Skidoodle.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VIRunStages.h"

namespace {

template <class Fn>
void FillEmpty(Fn& slot, Fn fn) {
    if (!slot)
        slot = fn;
}

}  // namespace

extern "C" {

void VINormalInitCProcsHelper(DSHeader* ds) {
    CodeProcBoundaryVoid("VINormalInitCProcsHelper", [&] {
        auto* const t = ds ? static_cast<VICodePtrs*>(ds->codePtrs) : nullptr;
        if (!t)
            return;
        t->run = VINormalCRoutine;
        t->retry = NormalVIRetryProc;
        t->resume = NormalVIResumeProc;
        t->errorStop = NormalVIErrorStopProc;
        t->dcoDflt = NormalVIDCODfltProc;
        t->setAllDflts = NormalVISetAllDfltsProc;
        t->dcoCopy = NormalVIDCOCopyProc;
        t->dcoCopyToOp = NormalVIDCOCopyToOpProc;
        t->dcoCopyFrOp = NormalVIDCOCopyFrOpProc;
        t->go = NormalVIGoProc;
        FillEmpty(t->reset, NormalVIResetProc);
        FillEmpty(t->dispose, NormalVIDisposeProc);
        FillEmpty(t->init, NormalVIInitProc);
        FillEmpty(t->load, NormalVILoadProc);
        FillEmpty(t->save, EmptyVISaveProc);
        FillEmpty(t->constant, EmptyVIConstantProc);
        FillEmpty(t->reserveUnreserve, EmptyVIReserveUnreserveProc);
    });
}

VICodePtrs const gVIProxyCallerCodePtrs = {
    VINormalCRoutine,
    EmptyVIRetryProc,
    EmptyVIResumeProc,
    PxCallerResetProc,
    EmptyVIDisposeProc,
    PxCallerInitProc,
    EmptyVILoadProc,
    EmptyVISaveProc,
    PxCallerErrorStopProc,
    EmptyVIConstantProc,
    EmptyVICompareProc,
    EmptyVIDCODfltProc,
    EmptyVISetAllDfltsProc,
    EmptyVIDCOCopyProc,
    EmptyVIDCOCopyToOpProc,
    EmptyVIDCOCopyFrOpProc,
    Skidoodle,
    VIProxyInitCodePtrProc,
    EmptyVIReserveUnreserveProc,
    NormalVIGoProc,
};

void VIProxyInitCodePtrProc(DSHeader* ds) {
    if (ds)
        ds->codePtrs = const_cast<VICodePtrs*>(&gVIProxyCallerCodePtrs);
}

}  // extern "C"
