#include "exec/code/VIRunStages.h"

#include "exec/dataspace/CallParamTable.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/ConditionalIndicators.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecPanelData.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/SubrVICalls.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIRunStages";
// Stages the stages set.
constexpr int32_t kStageStarted = 5;
constexpr int32_t kStageLinkedStarted = 6;
constexpr int32_t kStagePanelWait = 8;
constexpr int32_t kStageEndWait = 12;
constexpr int32_t kStageEndPanel = 15;
constexpr int32_t kStageProbeReturn = 21;
constexpr int32_t kStageParamsStarted = 24;
// VI-element states.
constexpr uint8_t kStateEnding = 4;
constexpr uint8_t kStateReadied = 1;
constexpr uint8_t kStateErrorWait = 2;
constexpr uint8_t kStateCurrentError = 5;
constexpr uint8_t kStateProbeValue = 7;
constexpr int32_t kPanelUpdateMode = 3;

using Stage = uintptr_t (*)(RunArgs const& r);

uintptr_t Report(char const* text) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << text;
    return 0;
}

QElement* VIElement(DSHeader* h) {
    return &h->viEntry.element;
}

bool Aborting(QElement const& e) {
    return RelaxedLoad(e.abort) == 1;
}

uintptr_t CodeAt(DSHeader* h, int32_t offset) {
    return h->codeBase ? h->codeBase + static_cast<uint32_t>(offset) : 0;
}

// Points the slot of every DCO of the list at the value's slot position;
// for list 4 not the in-place partners of another position.
void RebindSlots(DSHeader* h, int list) {
    DCOList const l = DSDCOList(h, list);
    for (int32_t i = 0; i < l.count; ++i) {
        DCORecord const* const record = DCOAt(h, l.Index(i));
        if (!record)
            continue;
        if (list == 4 && (record->flags & kConnInPlace) && (record->flags & kConnPartnerMask) != i)
            continue;
        if (void** const slot = DCOSlot(h, record))
            *slot = DCOSlotHome(h, record);
    }
}

uintptr_t FromTop(RunArgs const& r) {
    DSHeader* const h = r.h;
    DSRightsHold lock(h);
    if (Aborting(h->topElement)) {
        lock.Release();
        return FinishDataSpace(r);
    }
    RebindSlots(h, 5);
    RebindSlots(h, 4);
    DCOList const list3 = DSDCOList(h, 3);
    for (int32_t i = 0; i < list3.count; ++i)
        if (DCORecord const* const record = DCOAt(h, list3.Index(i)))
            if (uint8_t* const datum = DCODatum(h, record))
                datum[kDatumUpdated] = 0;
    h->pendingStart = 0;
    // A host's state message reads these while the run starts.
    RelaxedStore(h->retryRequested, 0);
    RelaxedStore(h->callSiteFlagged, 0);
    RelaxedStore(h->startedFromTop, 1);
    RelaxedStore(h->topElement.runStage, kStageStarted);
    if (auto* const table = static_cast<ParamTable*>(h->paramTable))
        table->flags = 0;
    return EnterCode(r, h, lock);
}

uintptr_t CallStage(RunArgs const&) {
    return Report("NormalVIRunProc kcProcCallStage!!");
}

// The terminals the linked data space passes in: addresses, or copies when
// the table asks for them.
void TakeLinkedValues(DSHeader* h, DSHeader* linked) {
    auto* const table = static_cast<ParamTable*>(h->paramTable);
    bool const copy = table && (table->flags & kParamCopyValues);
    DCOList const list5 = DSDCOList(linked, 5);
    for (int32_t i = 0; i < list5.count; ++i) {
        DCORecord* const record = DCOAt(linked, list5.Index(i));
        ParamTableTerminal* const mine = record ? ParamTerminal(h, record->terminal) : nullptr;
        ParamTableTerminal const* const theirs = mine ? ParamTerminal(linked, record->terminal) : nullptr;
        if (!theirs || !(mine->flags & kTermComesIn))
            continue;
        if (!copy)
            mine->value = theirs->value;
        else if (mine->value && theirs->value)
            CopyDCOValue(linked, record, theirs->value, mine->value);
    }
}

uintptr_t Linked(RunArgs const& r) {
    DSHeader* const h = r.h;
    DSRightsHold lock(h);
    if (Aborting(h->topElement)) {
        lock.Release();
        return Completion(r);
    }
    auto* const linked = static_cast<DataSpace*>(h->linkedDataSpace);
    DSHeader* const lh = linked ? linked->Header() : nullptr;
    if (!lh)
        return 0;
    // A callee without a waiting queue runs one caller at a time: a busy one
    // leaves this stage to be run again, its inputs untouched.
    if (!TakeLinkedLock(h, lh)) {
        RelaxedStore(h->topElement.state, kSpinningState);
        return RelaxedLoad(r.e->resume);
    }
    TakeLinkedValues(h, lh);
    if (auto* const table = static_cast<ParamTable*>(h->paramTable))
        table->flags |= kParamStartedHere;
    RelaxedStore(h->topElement.runStage, kStageLinkedStarted);
    RelaxedStore(h->runCounter, h->runCounter + 1);
    if (HasLinkedLockWord(lh) || !execq::Usable(lh->viEntry.waiting.queue))
        return EnterCode(r, lh, lock);
    // The linked VI is called as a subVI of this one: a busy VI keeps the top
    // element in its waiting queue until its exit hands the VI over.
    ReleaseRunning(h, lock);
    if (VIEntrance(&h->topElement, &lh->viEntry) != 1)
        return 0;
    return RunCodeEntry(r, lh);
}

uintptr_t RunningStage(RunArgs const&) {
    return Report("NormalVIRunProc kcProcRunningStage");
}

uintptr_t ReturnStage(RunArgs const&) {
    return Report("NormalVIRunProc kcProcReturnStage");
}

bool List6Pending(DSHeader* h) {
    DCOList const list6 = DSDCOList(h, 6);
    for (int32_t i = 0; i < list6.count; ++i)
        if (DCORecord const* const record = DCOAt(h, list6.Index(i)))
            if (uint8_t const* const datum = DCODatum(h, record); datum && datum[kDatumPending])
                return true;
    return false;
}

uintptr_t EndOfRun(RunArgs const& r) {
    DSHeader* const h = r.h;
    if (!RunStartPanelTest(h) && !List6Pending(h))
        return CopyOutPass(r, false);
    RelaxedStore(VIElement(h)->runStage, kStagePanelWait);
    QueueUpdate(h, 0, VIElement(h)->index, kPanelUpdateMode);
    return 0;
}

uintptr_t CopyOut(RunArgs const& r, bool leaveOutList2) {
    if (!r.h->callSiteFlagged)
        Report("subroutine not to run top level");
    return CopyOutPass(r, leaveOutList2);
}

uintptr_t RetryWait(RunArgs const& r) {
    DSHeader* const h = r.h;
    if (Aborting(*VIElement(h)) && !h->resetMarker)
        return 2;
    if (!h->retryRequested)
        return 1;
    DSInfo const* const info = DSInfoPtr(DataSpaceOf(h));
    RelaxedStore(VIElement(h)->resume, info ? CodeAt(h, info->resumeOffset) : 0);
    PostFromRun(r.e, kExecMsgResumeRun, reinterpret_cast<intptr_t>(h));
    return 0;
}

uintptr_t EndWait(RunArgs const& r) {
    DSHeader* const h = r.h;
    QElement* const vi = VIElement(h);
    if (Aborting(*vi))
        return 2;
    RelaxedStore(vi->runStage, kStageEndWait);
    RelaxedStore(vi->state, kStateEnding);
    if (!h->panelNotify && !h->reserved51)
        return 3;
    PostFromRun(r.e, kExecMsgContinueRun, reinterpret_cast<intptr_t>(h->vi), reinterpret_cast<intptr_t>(vi),
                reinterpret_cast<intptr_t>(h), static_cast<intptr_t>(h->runCounter));
    return 0;
}

uintptr_t RefreshThenEnd(RunArgs const& r) {
    return RefreshConditionalIndicators(r.h) ? 0 : 4;
}

uintptr_t RefreshThenPanel(RunArgs const& r) {
    DSHeader* const h = r.h;
    RefreshConditionalIndicators(h);
    if (!h->panelService)
        return 4;
    RelaxedStore(VIElement(h)->runStage, kStageEndPanel);
    return RunEndPanelTest(h) ? 4 : 0;
}

// The stages of a call that returns use the element's call record.
template <uintptr_t (*Step)(RunArgs const&, int32_t const*)>
uintptr_t WithCallRecord(RunArgs const& r) {
    int32_t const* const call = CallRecordOf(r.e);
    if (!call) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "VINormalCRoutine: no call record in stage " << r.stage;
        return 0;
    }
    return Step(r, call);
}

uintptr_t ProbedReturn(RunArgs const& r, int32_t const* call) {
    uint32_t const* const entry = TableAEntry(r.h, call[6]);
    uint8_t const probe = entry ? WordByte(*entry, 2) : 0;
    if (call[3] && probe) {
        RelaxedStore(r.e->runStage, kStageProbeReturn);
        if (ProbeCallReturnCheck(call[4], call[5], DataSpaceOf(r.h), r.e, probe))
            return 0;
    }
    return CallReturnStep(r, call);
}

uintptr_t ErrorReturn(RunArgs const& r, int32_t const* call) {
    DSHeader* const h = r.h;
    ExecContext* const context = RelaxedLoad(r.e->owner);
    MgErr const err = call[2] ? call[2] : (context ? context->errorWord : 0);
    uintptr_t const resume = CodeAt(h, call[1]);
    if (!h->lockWordOption) {
        RelaxedStore(r.e->state, kStateErrorWait);
        RelaxedStore(r.e->resume, resume);
        RunErrorStop(h, 0, err);
        return 0;
    }
    if (QElement* const current = context ? RelaxedLoad(context->current) : nullptr)
        RelaxedStore(current->state, kStateCurrentError);
    RunErrorStop(h, 0, err);
    return resume;
}

uintptr_t ReturnAfterProbe(RunArgs const& r, int32_t const* call) {
    if (Aborting(*r.e))
        return ReturnAddressStep(r, call);
    if (RelaxedLoad(r.e->state) == kStateProbeValue) {
        RelaxedStore(r.e->state, kStateReadied);
        if (uint32_t* const entry = TableAEntry(r.h, call[6]))
            *entry |= 0x20;
    }
    return CallReturnStep(r, call);
}

uintptr_t WithParameters(RunArgs const& r) {
    DSHeader* const h = r.h;
    DSRightsHold lock(h);
    if (Aborting(h->topElement)) {
        lock.Release();
        return EndStep(r);
    }
    auto* const table = static_cast<ParamTable*>(h->paramTable);
    if (table)
        table->flags = kParamStartedHere;
    RelaxedStore(h->topElement.runStage, kStageParamsStarted);
    h->topElement.callSite = table;
    return EnterCode(r, h, lock);
}

constexpr Stage kStages[kRunStageCount] = {
    FromTop,                                   // 0
    CallStage,                                 // 1
    Linked,                                    // 2
    RunningStage,                              // 3
    ReturnStage,                               // 4
    FinishDataSpace,                           // 5
    Completion,                                // 6
    EndOfRun,                                  // 7
    [](RunArgs const& r) { return CopyOut(r, false); },  // 8
    RestartStep,                               // 9
    RetryWait,                                 // 10
    EndWait,                                   // 11
    [](RunArgs const&) -> uintptr_t { return 3; },       // 12
    RefreshThenEnd,                            // 13
    RefreshThenPanel,                          // 14
    [](RunArgs const&) -> uintptr_t { return 4; },       // 15
    [](RunArgs const&) -> uintptr_t { return 2; },       // 16
    WithCallRecord<ProbedReturn>,              // 17
    WithCallRecord<ReturnAddressStep>,         // 18
    WithCallRecord<ErrorReturn>,               // 19
    [](RunArgs const& r) { return CopyOut(r, true); },   // 20
    WithCallRecord<ReturnAfterProbe>,          // 21
    WithCallRecord<CallReturnStep>,            // 22
    WithParameters,                            // 23
    EndStep,                                   // 24
};

uintptr_t Run(DSHeader* h, QElement* e) {
    int32_t const stage = e && e->ds == h ? RelaxedLoad(e->runStage) : 1;
    if (stage < 0 || stage >= kRunStageCount) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "VINormalCRoutine: Unknow stage";
        return 0;
    }
    return kStages[stage](RunArgs{h, e, stage});
}

}  // namespace

extern "C" uintptr_t VINormalCRoutine(DSHeader* ds, QElement* element) {
    return CodeProcBoundary("VINormalCRoutine", uintptr_t{0}, [&] { return ds ? Run(ds, element) : 0; });
}
