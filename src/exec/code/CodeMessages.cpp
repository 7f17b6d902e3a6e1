#include "exec/code/CodeMessages.h"

#include "context/app/ZBContext.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecRunServices.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/CodeMessages";

VICodePtrs* TableOf(DSHeader* h) {
    return static_cast<VICodePtrs*>(h->codePtrs);
}

// The header when the code may be called; unusable code is reported under
// the message's name.
DSHeader* UsableHeader(DataSpace* ds, char const* message) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (h && CodeUnusable(h)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "compileBadMask set in " << message;
        return nullptr;
    }
    return h;
}

template <class Slot>
QElement* ElementToRun(DataSpace* ds, Slot VICodePtrs::*slot, char const* message) {
    DSHeader* const h = UsableHeader(ds, message);
    VICodePtrs* const t = h ? TableOf(h) : nullptr;
    return t && t->*slot ? (t->*slot)(h) : nullptr;
}

void SetInstrBits(VirtualInstrument* vi, uint32_t bits) {
    ExecSetVIInstrState(vi, ExecVIInstrState(vi) | bits);
}

}  // namespace

extern "C" {

void CodeGoMsg(DataSpace* ds) {
    DSHeader* const h = UsableHeader(ds, "CodeGoMsg");
    if (VICodePtrs* const t = h ? TableOf(h) : nullptr; t && t->go)
        t->go(h);
}

QElement* CodeRetryMsg(DataSpace* ds) {
    return ElementToRun(ds, &VICodePtrs::retry, "CodeRetryMsg");
}

QElement* CodeResumeMsg(DataSpace* ds) {
    return ElementToRun(ds, &VICodePtrs::resume, "CodeResumeMsg");
}

void CodeDisposeMsg(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !h->initialized)
        return;
    if (VICodePtrs* const t = TableOf(h); t && t->dispose)
        t->dispose(h);
    RelaxedStore(h->initialized, 0);
}

MgErr CodeLoadMsg(DataSpace* ds) {
    return CallCodeProc(ds, &VICodePtrs::load);
}

MgErr CallSetAllDfltsProc(DataSpace* ds, int32_t mode) {
    if (MgErr const err = CodeProcReady(ds, &VICodePtrs::setAllDflts))
        return err;
    ZBContext* const context = ExecVIContext(ds->VI());
    if (context && context->IsRemoteExecution())
        return AskRunHook(gExecRunHooks.rtSetAllDflts, MgErr{kCodeProcEmpty}, ds, mode);
    return CallCodeProc(ds, &VICodePtrs::setAllDflts, mode);
}

MgErr CodeReserveMsg(DataSpace* ds) {
    MgErr const err = CodeProcReady(ds, &VICodePtrs::reserveUnreserve);
    if (err == kCodeProcEmpty)
        return mgNoErr;
    if (err)
        return err;
    DSHeader* const h = ds->Header();
    TableOf(h)->reserveUnreserve(h);
    return mgNoErr;
}

MgErr CodeConstantMsg(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgArgErr;
    if (CodeUnusable(h))
        return kCodeProcUnusable;
    VirtualInstrument* const vi = ds->VI();
    uint32_t const state = ExecVIInstrState(vi);
    if (state & kInstrStateConstantsDone)
        return mgNoErr;
    bool const held = AskRunHook(gExecRunHooks.libraryHoldsForCompile, false, vi);
    if (held && ((ExecVIFlags(vi) & 0x4) || (state & kInstrStateNeedsCompile))) {
        SetInstrBits(vi, kInstrStateCompilePending);
        return mgNoErr;
    }
    ExecSetVIInstrState(vi, state & ~kInstrStateCompilePending);
    if (state & kInstrStateCompilePending)
        CallRunHook(gExecRunHooks.compileNoLongerPending, vi);
    VICodePtrs* const t = TableOf(h);
    MgErr err = t && t->constant ? t->constant(h) : kCodeProcEmpty;
    if (held) {
        constexpr MgErr kRecompileLater = 7, kNeedsCompile = 5, kCallersNeedCompile = 4;
        switch (err) {
        case kRecompileLater:
            SetInstrBits(vi, kInstrStateCompilePending);
            err = mgNoErr;
            break;
        case kNeedsCompile:
            SetInstrBits(vi, kInstrStateNeedsCompile);
            err = mgNoErr;
            break;
        case kCallersNeedCompile:
            for (VirtualInstrument* const caller : ExecVICallers(vi))
                SetInstrBits(caller, kInstrStateCompilePending);
            err = mgNoErr;
            break;
        default:
            break;
        }
    }
    if (err)
        SetInstrBits(vi, kInstrStateCompilePending);
    return err;
}

MgErr CallDCOCopyRoutine(DataSpace* ds, int32_t dcoIndex, void* source, void* destination) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgArgErr;
    if (CodeUnusable(h))
        return kCodeProcUnusable;
    DCORecord* const record = DCOAt(h, dcoIndex);
    if (!record)
        return mgArgErr;
    if (record->copyRoutine >= kDCOCopyRoutineCount) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "copyProcIdx is out of range fpe->copyProcIdx:" << static_cast<int>(record->copyRoutine);
        return mgArgErr;
    }
    DCOCopyRoutine const routine = gDCOCopyRoutines[record->copyRoutine];
    return routine ? routine(h, record, source, destination) : mgArgErr;
}

void VICodeFailure(DSHeader* ds, int32_t proc) {
    DebugStream(kFile, __LINE__, _rcsid_, kDAbort)
        << "Failure in proc " << proc << " of " << DbgFmtPStr(ExecVIName(static_cast<VirtualInstrument const*>(ds ? ds->vi : nullptr)));
}

void OpenSubWindow(VirtualInstrument*) {}

}  // extern "C"
