#include "exec/code/EmptyCodeProcs.h"

#include "exec/code/Skidoodle.h"
#include "exec/code/VICodePtrs.h"
#include "exec/sched/ExecAtomics.h"

namespace {

QElement* RestartAt(DSHeader* ds, uintptr_t resume) {
    QElement* const element = &ds->viEntry.element;
    element->resume = resume;
    element->runStage = 0;
    return element;
}

}  // namespace

extern "C" {

MgErr EmptyVILoadProc(DSHeader*) {
    return mgNoErr;
}

MgErr EmptyVISaveProc(DSHeader*) {
    return mgNoErr;
}

MgErr EmptyVIConstantProc(DSHeader*) {
    return mgNoErr;
}

int32_t EmptyVICompareProc(DSHeader*) {
    return 1;
}

MgErr EmptyVIDCODfltProc(DSHeader*, int32_t, int32_t) {
    return mgNoErr;
}

MgErr EmptyVISetAllDfltsProc(DSHeader*, int32_t) {
    return mgNoErr;
}

MgErr EmptyVIDCOCopyProc(DSHeader*, DCORecord*, void*, void*) {
    return mgNoErr;
}

MgErr EmptyVIDCOCopyToOpProc(DSHeader*, int32_t, void*) {
    return mgNoErr;
}

MgErr EmptyVIDCOCopyFrOpProc(DSHeader*, int32_t, void*) {
    return mgNoErr;
}

void EmptyVIReserveUnreserveProc(DSHeader*) {}

void EmptyVIDisposeProc(DSHeader* ds) {
    if (ds)
        RelaxedStore(ds->initialized, 0);
}

QElement* EmptyVIRetryProc(DSHeader* ds) {
    return ds ? RestartAt(ds, reinterpret_cast<uintptr_t>(&Skidoodle)) : nullptr;
}

QElement* EmptyVIResumeProc(DSHeader* ds) {
    if (!ds)
        return nullptr;
    auto const* const table = static_cast<VICodePtrs const*>(ds->codePtrs);
    return RestartAt(ds, table ? reinterpret_cast<uintptr_t>(table->codeEntry) : 0);
}

}  // extern "C"
