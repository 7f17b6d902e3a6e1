#include "exec/code/CodeProcMessages.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

bool CodeUnusable(DSHeader const* ds) {
    return (ExecVIFlags(static_cast<VirtualInstrument const*>(ds->vi)) & kVIFlagCodeUnusable) != 0;
}

MgErr CodeErrorStopMsg(DataSpace* ds, int32_t node, MgErr err, VirtualInstrument* vi) {
    if (MgErr const guard = CodeProcReady(ds, &VICodePtrs::errorStop))
        return guard;
    CallCodeProc(ds, &VICodePtrs::errorStop, node, err, vi);
    return mgNoErr;
}

MgErr CodeDCODfltMsg(DataSpace* ds, int32_t dco, int32_t mode) {
    return CallCodeProc(ds, &VICodePtrs::dcoDflt, dco, mode);
}

MgErr CallDCOCopyToOpProc(DataSpace* ds, int32_t dco, void* value) {
    return CallCodeProc(ds, &VICodePtrs::dcoCopyToOp, dco, value);
}

MgErr CallDCOCopyFrOpProc(DataSpace* ds, int32_t dco, void* value) {
    return CallCodeProc(ds, &VICodePtrs::dcoCopyFrOp, dco, value);
}

void CodeResetMsg(DataSpace* ds, QElement* element) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    if (CodeUnusable(h)) {
        DebugStream("exec/CodeProcMessages", __LINE__, _rcsid_, kDWarn) << "compileBadMask set in CodeResetMsg";
        return;
    }
    if (auto* const table = static_cast<VICodePtrs*>(h->codePtrs); table && table->reset)
        table->reset(h, element);
    if (h->highlightTable)
        h->highlightTable[0] = 0;
}
