/*
 * Makes a VI of another engine callable like a subVI by supplying the procedures the execution
 * system runs on its data space. A caller enters through VIEntrance, RunCalls sends the remote
 * call and returns with the entry still taken, and a later run in phase kPxCallAnswered finishes
 * the call and lets the next caller in. The progress of a call lives in the PxCalleeCall record
 * behind the data space header, which RunCalls changes under DSRightsHold. The remaining functions
 * find, create and dispose of callees and of the extra data spaces that reentrant ones use.
 */
#include "server/vis/refs/PxCallee.h"

#include <cstring>
#include <new>

#include "exec/code/CodeProcMessages.h"
#include "exec/code/EmptyCodeProcs.h"
#include "exec/code/Skidoodle.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VIReset.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/CodeInitCodePtrs.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vilife/VINewCore.h"
#include "linker/vilife/VIPurge.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "server/base/ServerLog.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIServerHooks.h"
#include "typedesc/core/dstm/DSTMTypes.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/appserver";
constexpr uint32_t kCodeRecordSize = 32;
constexpr uint32_t kCodeKind = 0x636F6465;  // 'code'
constexpr uint32_t kCodeProcCount = 4;
// Either bit makes a callee count as reentrant in the tests below; SetPxCalleeReentrant sets only
// the 0x20 one.
constexpr uint32_t kReentrantFlags = 0x01000020;
constexpr uint32_t kReentrantFlag = 0x20;
constexpr uint32_t kCallFlagCleared = 0x00800000;
constexpr uint32_t kFilterPattern = 0xAAAAAAAA;
constexpr int32_t kCallRunning = 4;
constexpr int32_t kCallFinished = 3;
constexpr int32_t kDSAlignment = 8;
constexpr MgErr kConPaneInUseErr = 1031;
// Index of the call record in the map that CalleeMap builds: the header is entry 0, the record
// entry 1.
constexpr uint32_t kCallEntry = 1;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

PxCalleeCodeRecord const gPxCalleeCodeEntry = {kCodeRecordSize,  kZBProcessorCode, {}, kCodeKind, {},
                                                kCodeProcCount,   PxCalleeInitCodePtrsProc};
// The VIs' code handle: a handle to the shared record, never freed. Its
// master pointer sits in a record of a fake handle's size (untagged), since
// the code-block look-up reads that far to tell fake handles apart.
FakeHandle gPxCalleeCodeMaster = {const_cast<PxCalleeCodeRecord*>(&gPxCalleeCodeEntry), nullptr, 0, nullptr, 0, 0, 0};
// The handle is the address of the master's data field, so one dereference gives the record. That
// record is const and shared by every callee, so nothing may write through the handle.
UHandle const gPxCalleeCodeHandle = reinterpret_cast<UHandle>(&gPxCalleeCodeMaster.data);

VirtualInstrument* VIOfHeader(DSHeader* ds) {
    return static_cast<VirtualInstrument*>(ds->vi);
}

void Trace(char const* what, PxCalleeCall const& call, DSHeader* ds) {
    VirtualInstrument* const vi = VIOfHeader(ds);
    TSrvrLog(kTSClientDetail, what, "%s ref=0x%08lx; vi=\"%s\"; rec=0x%lx; ds=0x%lx", what,
             static_cast<unsigned long>(call.viRef),
             TSLogPeerName(vi ? vi->Identity().GetQualifiedPName() : nullptr).c_str(),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&call)),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ds)));
}

bool ReservedForCalls(VirtualInstrument const* vi) {
    for (VIRef const* ref : VIRefsOf(vi))
        if (ref->reservation == 2)
            return true;
    return false;
}

// An empty or equal pane succeeds even while a reference is reserved; only a real change to a
// reserved callee is refused, with 1031.
MgErr ApplyConPane(VirtualInstrument* vi, TDR const& conPane) {
    if (conPane.IsEmpty())
        return mgNoErr;
    TDR const mine = conPane;
    mine.SetContextRecursive(vi->GetContext());
    if (CmpTDs(mine.GetTDImpPtr().get(), vi->GetConPaneTD().GetTDImpPtr().get(), 0) == 0)
        return mgNoErr;
    if (ReservedForCalls(vi))
        return kConPaneInUseErr;
    vi->SetConPaneTD(mine);
    return mgNoErr;
}

// The map of a callee's data spaces: the header, then the call record.
DSTM* CalleeMap(VirtualInstrument* vi) {
    // Made once and kept on the VI, so later data spaces of the same callee share one map and
    // layout.
    if (DSTM* const map = vi->GetDSTM())
        return map;
    TDR const block = MakeDSTMBlockTD(kDataSpaceHeaderSize, alignof(DSHeader));
    TDR const record = MakeDSTMBlockTD(static_cast<int32_t>(sizeof(PxCalleeCall)), alignof(PxCalleeCall));
    auto* const map = new (std::nothrow) DSTM;
    // The header has to be appended first, because PxCalleeCallOf finds the record by its index.
    // The null test comes before the appends, and on failure the map is still owned here and is
    // deleted.
    if (!map || block.IsEmpty() || record.IsEmpty() || map->AppendEntry(DSTMEntry(block, 0)) ||
        map->AppendEntry(DSTMEntry(record, 0))) {
        delete map;
        return nullptr;
    }
    vi->SetDSTM(map);
    return map;
}

DataSpace* NewCalleeDS(VirtualInstrument* vi, MgErr* err) {
    DSTM* const map = CalleeMap(vi);
    if (!map) {
        *err = mFullErr;
        return nullptr;
    }
    // If this fails the map stays with the VI, and the next attempt uses it again.
    return DataSpace::CreateDefault(err, vi, kDSAlignment, 0, map);
}

// A call by reference lays the table prepared for this callee down as its
// caller's call site: the table names the callee's VI and its result cell
// the reference. A data space without a table of its own calls through it
// and that reference while the call runs.
void TakeCallersTable(DSHeader* ds, PxCalleeCall* call) {
    QElement const* const caller = RelaxedLoad(ds->viEntry.owner);
    auto* const table = caller ? static_cast<ParamTable*>(RelaxedLoad(caller->callSite)) : nullptr;
    // A call site counts as a parameter table only if it carries the tag and names this data
    // space's VI. Otherwise the call goes out with the table and reference already in place.
    if (!table || table->tag != kParamTableTag || table->vi != ds->vi)
        return;
    // A table that was not borrowed belongs to the data space and is kept. A null one, or one
    // borrowed earlier, may be replaced.
    if (ds->paramTable && ds->paramTable != call->byReference)
        return;
    ds->paramTable = table;
    call->byReference = table;
    // A zero reference in the result cell leaves the previous viRef standing.
    if (table->cell.result && table->cell.result[0])
        call->viRef = table->cell.result[0];
}

// The caller's table is not this data space's once its call has ended.
void DropCallersTable(DSHeader* ds, PxCalleeCall* call) {
    // Clears the data space's table only if it is still the borrowed one, so its own table
    // survives. The record's pointer is cleared either way, which makes a second drop harmless.
    if (call->byReference && ds->paramTable == call->byReference)
        ds->paramTable = nullptr;
    call->byReference = nullptr;
}

// Steps 2 to 4 of a run: each waiting call is sent in turn; a call whose
// send failed ends at once.
uintptr_t RunCalls(DSHeader* ds, bool answered) {
    VIEntry* const entry = &ds->viEntry;
    // One pass sends a call and, if the send fails, finishes it too. A run for an answer enters at
    // the finishing half, and any further pass starts with a send.
    for (;;) {
        PxCalleeCall* const call = PxCalleeCallOf(ds);
        if (!call)
            return 0;
        if (!answered) {
            {
                // The hold covers only the record and ends before the send. TakeCallersTable must
                // come before StartRemoteVICall, since it may replace the viRef that the send
                // uses.
                DSRightsHold const lock(ds);
                call->state = kCallRunning;
                call->flags &= ~kCallFlagCleared;
                TakeCallersTable(ds, call);
            }
            Trace("starting call:", *call, ds);
            MgErr const err = StartRemoteVICall(call->viRef, ds);
            // Success returns without VIExit, so the entry stays taken until an answered run
            // finishes this call.
            if (!err)
                return 0;
            DSRightsHold const lock(ds);
            call->error = err;
            // A Pascal string: the text has 21 characters, so sizeof gives 22, the length byte
            // becomes 21 and the terminating zero is not copied.
            call->source[0] = static_cast<unsigned char>(sizeof kPxCallSendFailed - 1);
            std::memcpy(call->source + 1, kPxCallSendFailed, call->source[0]);
        }
        answered = false;
        Trace("finishing call:", *call, ds);
        {
            // All of this precedes VIExit, which may pass the entry to another caller. A borrowed
            // table left in place would be used by a next caller that brings no table of its own.
            DSRightsHold const lock(ds);
            call->state = kCallFinished;
            DropCallersTable(ds, call);
            // The next caller's entry starts a new call.
            RelaxedStore(entry->element.runStage, kPxCallReady);
        }
        // A result of 0 sends the next call in this same run, 1 ends the run, and any other value
        // stands for an element that is put on the run queue.
        uintptr_t const next = VIExit(entry);
        if (next == 0)
            continue;
        if (next == 1)
            return 0;
        EnQRunQ(VIExitElement(next));
        return 0;
    }
}

}  // namespace

extern "C" {

uintptr_t PxCalleeRunProc(DSHeader* ds, QElement* element) {
    if (!ds || !element)
        return 0;
    int32_t const phase = RelaxedLoad(element->runStage);
    // An element of another data space is a caller that still has to enter. When VIEntrance gives
    // 0 nothing is sent here, and the call waits for a later pass of RunCalls. The entry's own
    // element skips this step, because by then the entry is already taken.
    if (element->ds != ds || phase == kPxCallNew)
        return VIEntrance(element, &ds->viEntry) ? RunCalls(ds, false) : 0;
    if (phase == kPxCallReady)
        return RunCalls(ds, false);
    if (phase == kPxCallAnswered)
        return RunCalls(ds, true);
    return 0;
}

uintptr_t PxCalleeResetProc(DSHeader* ds, QElement* element) {
    if (!ds)
        return 0;
    // With 0 nothing was taken out of the entry, so neither the remote call nor the table is
    // touched.
    int32_t const removed = RemQEVIEntry(element, &ds->viEntry);
    if (!removed)
        return 0;
    VirtualInstrument* const vi = VIOfHeader(ds);
    Report(__LINE__, kDPrintf) << "PxCalleeResetProc: resetting "
                               << DbgFmtPStr(vi ? vi->Identity().GetQualifiedPName() : nullptr) << "\"";
    PxCalleeCall* const call = PxCalleeCallOf(ds);
    if (call && call->pending)
        PxCalleeSendReset(ds);
    // A caller reset while its call by reference runs takes its table back.
    if (call && call->byReference && RelaxedLoad(element->callSite) == call->byReference) {
        // The call site matched the borrowed table, so the caller being reset is the one that lent
        // it. A reset caller with a different call site leaves the table to the running call.
        DSRightsHold const lock(ds);
        DropCallersTable(ds, call);
    }
    return static_cast<uintptr_t>(removed);
}

MgErr PxCalleeInitProc(DSHeader* ds) {
    if (!ds)
        return mgArgErr;
    // PxCalleeRunProc compares an element's data space with its own; without these two links it
    // would treat the built-in elements as callers that still have to enter.
    ds->topElement.ds = ds;
    ds->viEntry.element.ds = ds;
    auto const skidoodle = reinterpret_cast<uintptr_t>(&Skidoodle);
    ds->topElement.resume = skidoodle;
    ds->viEntry.element.resume = skidoodle;
    // Compiled code enters a callee itself and then runs its code entry:
    // the element is then ready to send its call.
    ds->codeEntry = skidoodle;
    ds->viEntry.element.runStage = kPxCallReady;
    ds->topElement.runStage = 2;
    RelaxedStore(ds->initialized, 1);
    ds->runCounter = 0;
    // No queue: the one the data space's initialisation made is freed.
    DisposeExecQ(ds->waitQueue);
    ds->waitQueue = nullptr;
    return mgNoErr;
}

MgErr PxCalleeErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi) {
    // The error goes on to the calling data space, as the callee has no diagram to stop in.
    // Without a caller it is dropped and the result is success.
    auto* const caller = ds ? static_cast<DataSpace*>(ds->callerDataSpace) : nullptr;
    return caller ? CodeErrorStopMsg(caller, node, err, vi) : MgErr{mgNoErr};
}

// Each data space holds its own copy of the table, which the execution
// system frees with the data space.
void PxCalleeInitCodePtrsProc(DSHeader* ds) {
    if (!ds)
        return;
    // Memory is taken only on the first call; a repeat refills the same block. If the allocation
    // fails, codePtrs stays null, which is the only sign of it.
    if (!ds->codePtrs && !(ds->codePtrs = DSNewPClr(sizeof(VICodePtrs))))
        return;
    std::memcpy(ds->codePtrs, &gVIProxyCalleeCodePtrs, sizeof(VICodePtrs));
}

// The entries are positional and must keep the field order of VICodePtrs. The PxCallee procedures
// do the work of a remote call, and the Empty ones fill slots that a callee without a diagram has
// no use for.
VICodePtrs const gVIProxyCalleeCodePtrs = {
    PxCalleeRunProc,
    EmptyVIRetryProc,
    EmptyVIResumeProc,
    PxCalleeResetProc,
    EmptyVIDisposeProc,
    PxCalleeInitProc,
    EmptyVILoadProc,
    EmptyVISaveProc,
    PxCalleeErrorStopProc,
    EmptyVIConstantProc,
    EmptyVICompareProc,
    EmptyVIDCODfltProc,
    EmptyVISetAllDfltsProc,
    EmptyVIDCOCopyProc,
    EmptyVIDCOCopyToOpProc,
    EmptyVIDCOCopyFrOpProc,
    Skidoodle,
    PxCalleeInitCodePtrsProc,
    EmptyVIReserveUnreserveProc,
    NormalVIGoProc,
};

}  // extern "C"

PxCalleeCodeRecord const& PxCalleeCode() {
    return gPxCalleeCodeEntry;
}

PxCalleeCall* PxCalleeCallOf(DSHeader* ds) {
    DataSpace* const owner = ds ? DataSpaceOf(ds) : nullptr;
    VirtualInstrument* const vi = owner ? owner->VI() : nullptr;
    DSTM const* const map = owner ? owner->TypeMap() : nullptr;
    // The type is tested before the map is read, because entry 1 of another kind of VI need not be
    // a call record.
    if (!vi || vi->GetVIType() != VirtualInstrument::kPxCalleeVI || !map || map->GetNumEntries() <= kCallEntry)
        return nullptr;
    DSTMEntry const& entry = map->GetEntry(kCallEntry);
    auto const size = static_cast<int32_t>(sizeof(PxCalleeCall));
    // Both the declared type and the data space itself must have room for a whole record before
    // the pointer is formed.
    if (entry.GetTD().DataSizeCore(0) < size || !DSOffsetInRange(owner, static_cast<int32_t>(entry.GetDataOffset()), size))
        return nullptr;
    return reinterpret_cast<PxCalleeCall*>(owner->Data() + entry.GetDataOffset());
}

MgErr InitPxCalleeCode(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    vi->SetCodeHandle(gPxCalleeCodeHandle);
    MgErr err = mgNoErr;
    DataSpace* const ds = NewCalleeDS(vi, &err);
    if (!ds) {
        // The code handle is taken back so that a failed VI is not left with code but no data
        // space.
        vi->SetCodeHandle(nullptr);
        return mFullErr;
    }
    vi->SetDataBlock(ds);
    InitDataSpace(ds);
    // The procedure table is filled before InitVICodePtrs runs; NewPxCalleeCallDS keeps the same
    // order.
    CodeInitCodePtrsMsg(ds, nullptr);
    InitVICodePtrs(ds);
    ds->Header()->filterKey = kFilterPattern;
    return mgNoErr;
}

MgErr FindOrCreatePxCallee(LinkIdentity const& id, TDR const& conPane, VirtualInstrument** out) {
    if (out)
        *out = nullptr;
    if (!out || (!conPane.IsEmpty() && !conPane.IsFunction()))
        return mgArgErr;
    if (VirtualInstrument* const vi = FindVIByIdentity(id)) {
        // The identity may already belong to an ordinary VI, which must not be turned into a proxy
        // callee.
        if (vi->GetVIType() != VirtualInstrument::kPxCalleeVI)
            return mgArgErr;
        if (MgErr const err = ApplyConPane(vi, conPane))
            return err;
        *out = vi;
        return mgNoErr;
    }
    VirtualInstrument* const vi = NewVICore(VirtualInstrument::kPxCalleeVI, id);
    if (!vi)
        return mgArgErr;
    // A VI made by this call is released again when its pane fails, and the error is always 1. An
    // existing callee above is left as it was and passes on ApplyConPane's own code.
    if (ApplyConPane(vi, conPane)) {
        ReleasePxCalleeVI(vi);
        return mgArgErr;
    }
    *out = vi;
    return mgNoErr;
}

MgErr NewPxCalleeCallDS(VirtualInstrument* vi, DataSpace** out) {
    if (out)
        *out = nullptr;
    if (!vi || !out || !(vi->GetVIFlags() & kReentrantFlags))
        return mgArgErr;
    MgErr err = mgNoErr;
    DataSpace* const ds = NewCalleeDS(vi, &err);
    // A null data space with no error set still has to come back as a failure.
    if (!ds)
        return err ? err : MgErr{mFullErr};
    InitDataSpace(ds);
    PxCalleeInitCodePtrsProc(ds->Header());
    InitVICodePtrs(ds);
    *out = ds;
    return mgNoErr;
}

void SetPxCalleeReentrant(VirtualInstrument* vi) {
    if (vi)
        vi->SetVIFlags(vi->GetVIFlags() | kReentrantFlag);
}

void DisposePxCalleeDS(VirtualInstrument* vi, DataSpace* ds) {
    if (!vi || !ds)
        return;
    // The checks run from the VI to the data space: reentrant at all, not the top-level one, and
    // really one of this VI's. A failed check is reported and nothing is disposed.
    if (!(vi->GetVIFlags() & kReentrantFlags)) {
        Report(__LINE__, kDAbort) << "DisposePxCalleeDS: not reentrant!";
        return;
    }
    if (ds == vi->GetDataBlock()) {
        Report(__LINE__, kDAbort) << "DisposePxCalleeDS: disposing top level ds";
        return;
    }
    if (!IsDataSpaceOfVI(vi, ds)) {
        Report(__LINE__, kDAbort) << "DisposePxCalleeDS:Could not find dsTarget in VI data spaces";
        return;
    }
    DisposeVIDataSpace(vi, ds);
}

void ReleasePxCalleeVI(VirtualInstrument* vi) {
    if (!vi)
        return;
    PurgeVI(vi, 0, 1);
}
