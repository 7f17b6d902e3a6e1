/*
 * Carries out the work that the run stages have in common, from entering compiled code to
 * reporting that a run is over. A step takes the RunArgs of the current dispatch and gives back
 * the code's result, a resume address, a small status, or 0 when the element has nothing further
 * to execute here. Stage and state are stored before the message or call that lets others act on
 * them. The dsRights mutex covers the state changes at a run's start and end, while the linked
 * callee's lock word is taken and given back separately, by atomic operations.
 */
#include "exec/code/VIRunSteps.h"

#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecMessages.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/code/VICodePtrs.h"
#include "exec/code/VIDebugHooks.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/ThEvent.h"

namespace {

// Stages the steps set.
constexpr int32_t kStageCallReturned = 4;
constexpr int32_t kStageRetry = 9;
constexpr int32_t kStageRetryWait = 10;
constexpr int32_t kStageError = 16;
constexpr int32_t kStageAtNode = 18;
// Element states.
constexpr uint8_t kStateRunning = 1;
constexpr uint8_t kStateRestarting = 3;
constexpr uint8_t kStateProbeValue = 7;
// Results for the kernel.
constexpr uintptr_t kResultDone = 1;
constexpr uintptr_t kResultReset = 2;
constexpr uintptr_t kResultResetCompleted = 4;
// Bits of byte 25 kept and passed at a restart.
constexpr uint8_t kStartKept = 0x02;
constexpr uint8_t kStartPassed = 0x08;
// The flags of the call-return step.
constexpr uint32_t kParamNoNodeMark = 0x00100000;
constexpr uint32_t kNodeMark = 0x00200000;
constexpr int32_t kCallKindCode2 = 2;
// The elements a call-return walk follows at most.
constexpr int kMaxCallerDepth = 1 << 16;

// The countdown of an element without a context: 0, so that code yields at
// once.
uint32_t gNoCountdown = 0;

VirtualInstrument* VIOf(DSHeader* h) {
    return static_cast<VirtualInstrument*>(h->vi);
}

// Without a code base the result is 0, so no address is built from a bare offset. The offset is
// widened as unsigned: base 0x1000 and offset 0x40 give 0x1040.
uintptr_t CodeAt(DSHeader* h, int32_t offset) {
    return h->codeBase ? h->codeBase + static_cast<uint32_t>(offset) : 0;
}

// The parameter-table flags of the data space where the chain of callers
// starts: from the header's owner, caller by caller, to a top element.
uint32_t OutermostParamFlags(DSHeader* h) {
    DSHeader* d = h;
    QElement* q = RelaxedLoad(h->viEntry.owner);
    // If h was called from A and A from B, which runs at top level, d moves to A, then B, and the
    // walk stops because B's owner is B's own top element. The depth bound ends the loop even if
    // the owners form a ring.
    for (int i = 0; q && q->ds && q != &q->ds->topElement && i < kMaxCallerDepth; ++i) {
        d = q->ds;
        q = RelaxedLoad(d->viEntry.owner);
    }
    if (q && q->ds)
        d = q->ds;
    auto const* const table = static_cast<ParamTable const*>(d->paramTable);
    return table ? table->flags : 0;
}

// Wakes the context of the element's run queue that runs it synchronously.
void WakeSynchronousContext(QElement* e) {
    ExecContext const* const owner = RelaxedLoad(e->owner);
    // The owner needs no signal when it is itself the synchronous runner: its kernel loop tests
    // syncTarget as soon as the code returns.
    if (owner && RelaxedLoad(owner->syncTarget) == e)
        return;
    for (int32_t i = 0, n = ExecContextCount(); i < n; ++i) {
        ExecContext* const c = ExecContextAt(i);
        // With no owner there is no run queue to compare, so the first context with this
        // syncTarget is taken.
        if (c && RelaxedLoad(c->syncTarget) == e && (!owner || c->runQueue == owner->runQueue)) {
            ThEventSignal(c->wakeEvent);
            return;
        }
    }
}

}  // namespace

DSRightsHold::DSRightsHold(DSHeader* h) : m_mutex(h->viEntry.dsRights) {
    ThMutexAcquire(m_mutex);
}

void DSRightsHold::Release() {
    // The handle is nulled below, so the destructor's second call after an early Release does
    // nothing.
    if (m_mutex)
        ThMutexRelease(m_mutex);
    m_mutex = nullptr;
}

// CallReturnStep and ReturnAddressStep zero savedResume, so a lookup after them yields null. Fetch
// the record first and pass it in.
int32_t const* CallRecordOf(QElement const* e) {
    return reinterpret_cast<int32_t const*>(RelaxedLoad(e->savedResume));
}

// The state and caller context are written while the mutex is still held, so the next holder finds
// the element already marked as running.
void ReleaseRunning(DSHeader* h, DSRightsHold& lock) {
    RelaxedStore(h->topElement.state, kStateRunning);
    h->topElement.callerContext = h->topElement.owner;
    lock.Release();
}

uintptr_t EnterCode(RunArgs const& r, DSHeader* target, DSRightsHold& lock) {
    ReleaseRunning(r.h, lock);
    return RunCodeEntry(r, target);
}

uintptr_t RunCodeEntry(RunArgs const& r, DSHeader* target) {
    ExecContext* const context = RelaxedLoad(r.e->owner);
    uint32_t* const countdown = context ? &context->yieldCountdown : &gNoCountdown;
    // The context's current element is passed to the code, and it need not be r.e. Only an element
    // without a context stands in for itself.
    QElement* const current = context ? RelaxedLoad(context->current) : r.e;
    auto const* const table = static_cast<VICodePtrs const*>(target->codePtrs);
    return CallCompiledCode(table ? table->codeEntry : nullptr, target, countdown, current, gGenCallbacks);
}

void PostFromRun(QElement* e, int32_t message, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5) {
    // Tracing is closed before the post because it reads the element's owner, which may no longer
    // be this context once the receiver acts.
    StopElementTracing(e);
    PostExecMessage(message, a1, a2, a3, a4, a5);
}

bool HasLinkedLockWord(DSHeader const* lh) {
    return lh->lockWordOption && lh->viEntry.waiting.lockWord;
}

bool TakeLinkedLock(DSHeader* h, DSHeader* lh) {
    if (!HasLinkedLockWord(lh))
        return true;
    // A nonzero old value means another element holds the word. The call returns false at once
    // without waiting, so the caller has to try again. The owner is written only after the word is
    // won.
    if (AtomicTestAndSet(lh->viEntry.waiting.lockWord) != 0)
        return false;
    std::atomic_ref<QElement*>(lh->viEntry.owner).store(&h->topElement, std::memory_order_relaxed);
    return true;
}

void ReleaseLinkedLock(DSHeader* h) {
    auto* const linked = static_cast<DataSpace*>(h->linkedDataSpace);
    DSHeader* const lh = linked ? linked->Header() : nullptr;
    if (!lh || !HasLinkedLockWord(lh))
        return;
    QElement* top = &h->topElement;
    // The exchange succeeds only while h's top element is the recorded owner, so a repeated
    // release or one by a data space that never got the lock changes nothing. The owner is cleared
    // before the word, otherwise a new taker could find the word free with the old owner still
    // entered.
    if (std::atomic_ref<QElement*>(lh->viEntry.owner).compare_exchange_strong(top, nullptr))
        AtomicFetchAndClear(lh->viEntry.waiting.lockWord);
}

uintptr_t FinishDataSpace(RunArgs const& r) {
    ReleaseLinkedLock(r.h);
    PostFromRun(r.e, kExecMsgFinishDataSpace, reinterpret_cast<intptr_t>(r.h->dataSpace));
    return 0;
}

void RunErrorStop(DSHeader* h, int32_t node, MgErr err) {
    CodeErrorStopMsg(DataSpaceOf(h), node, err, VIOf(h));
}

void StopAtDCO(DSHeader* h, int32_t index, MgErr err) {
    RelaxedStore(h->viEntry.element.runStage, kStageError);
    // The DCO index travels negated in the node argument: DCO 5 is reported as node -5.
    RunErrorStop(h, -index, err);
}

// Copies list 1, then list 2 unless it is left out, and clears the updated marks of list 3 last.
// The first failing copy ends the pass with 0, so later DCOs stay uncopied and list 3 keeps its
// marks. Leaving out list 2 also skips the restart step and reports done.
uintptr_t CopyOutPass(RunArgs const& r, bool leaveOutList2) {
    DSHeader* const h = r.h;
    DataSpace* const ds = DataSpaceOf(h);
    DCOList const list1 = DSDCOList(h, 1);
    for (int32_t i = 0; i < list1.count; ++i)
        if (MgErr const err = CallDCOCopyToOpProc(ds, list1.Index(i), nullptr)) {
            StopAtDCO(h, list1.Index(i), err);
            return 0;
        }
    DCOList const list2 = leaveOutList2 ? DCOList{} : DSDCOList(h, 2);
    for (int32_t i = 0; i < list2.count; ++i) {
        int32_t const index = list2.Index(i);
        DCORecord const* const record = DCOAt(h, index);
        if (!record)
            continue;
        // In a run not started from the top, a DCO whose panel is inactive is not copied, but its
        // pending mark is still cleared. The 0x08 case below skips the copy and leaves the mark
        // alone.
        if (!h->startedFromTop && !record->panelActive) {
            if (uint8_t* const datum = DCODatum(h, record))
                datum[kDatumPending] = 0;
            continue;
        }
        if (record->copyFlags & 0x08)
            continue;
        if (MgErr const err = CallDCOCopyToOpProc(ds, index, nullptr)) {
            StopAtDCO(h, index, err);
            return 0;
        }
    }
    DCOList const list3 = DSDCOList(h, 3);
    for (int32_t i = 0; i < list3.count; ++i)
        if (DCORecord const* const record = DCOAt(h, list3.Index(i)))
            if (uint8_t* const datum = DCODatum(h, record))
                datum[kDatumUpdated] = 0;
    return leaveOutList2 ? kResultDone : RestartStep(r);
}

uintptr_t RestartStep(RunArgs const& r) {
    DSHeader* const h = r.h;
    QElement* const vi = &h->viEntry.element;
    // An abort ends the run here only while no reset marker is set; with one, the pending start is
    // still considered.
    if (RelaxedLoad(vi->abort) == 1 && !h->resetMarker)
        return kResultReset;
    if (!h->pendingStart && !h->retryRequested)
        return kResultDone;
    // The old byte is kept because the restart message needs a bit that the next line may drop.
    // For 0x0B, the stored byte becomes 0x02, or 0 when panelNotify is set outside stage 9, and
    // 0x08 is passed on either way.
    uint8_t const old = h->pendingStart;
    h->pendingStart = (r.stage != kStageRetry && h->panelNotify) ? 0 : static_cast<uint8_t>(old & kStartKept);
    RelaxedStore(vi->state, kStateRestarting);
    RelaxedStore(vi->runStage, kStageRetryWait);
    PostFromRun(r.e, kExecMsgRestartRun, reinterpret_cast<intptr_t>(h->vi), reinterpret_cast<intptr_t>(vi),
                reinterpret_cast<intptr_t>(h), static_cast<intptr_t>(h->runCounter), old & kStartPassed);
    return 0;
}

// Finishes a call through the node hook and then resumes at the record's word 1. Words 3 to 7 go
// to SingleNodeExec, 8 and 9 to the highlight entry, and 10 and 11 locate the word to be marked.
uintptr_t CallReturnStep(RunArgs const& r, int32_t const* call) {
    DSHeader* const h = r.h;
    QElement* const e = r.e;
    if (!(OutermostParamFlags(h) & kParamNoNodeMark) && call[3] != kCallKindCode2 && call[10]) {
        uint32_t const* const entry = TableAEntry(h, call[10]);
        // The record's offset is widened to 64 bits before 12 is added, so the sum cannot
        // overflow: offset 100 addresses the four bytes at 112.
        if (entry && (WordByte(*entry, 3) & 0x03))
            if (auto* const word = static_cast<uint32_t*>(DSAddress(h, int64_t{call[11]} + 12, 4)))
                *word |= kNodeMark;
    }
    if (uint32_t* const entry = HiliteEntry(e)) {
        entry[1] = static_cast<uint32_t>(call[8]);
        entry[2] = static_cast<uint32_t>(call[9]);
    }
    RelaxedStore(e->runStage, kStageAtNode);
    // A nonzero answer leaves the element in stage 18 with savedResume intact, so its call record
    // can still be found when it is dispatched again.
    if (SingleNodeExec(e, call[3], call[4], call[5], call[6], call[7]))
        return 0;
    RelaxedStore(e->savedResume, uintptr_t{0});
    uintptr_t const resume = CodeAt(h, call[1]);
    RelaxedStore(e->resume, resume);
    RelaxedStore(e->runStage, kStageCallReturned);
    return resume;
}

uintptr_t ReturnAddressStep(RunArgs const& r, int32_t const* call) {
    DSHeader* const h = r.h;
    QElement* const e = r.e;
    int32_t const kind = call[3];
    // An aborted element resumes at word 2 instead of word 1. With code base 0x1000 and words 0x40
    // and 0x80, the result is 0x1040 normally and 0x1080 after an abort.
    uintptr_t const resume = CodeAt(h, RelaxedLoad(e->abort) == 1 ? call[2] : call[1]);
    RelaxedStore(e->savedResume, uintptr_t{0});
    RelaxedStore(e->resume, resume);
    RelaxedStore(e->runStage, kStageCallReturned);
    if (kind == kCallKindCode2)
        PostExecMessage(kExecMsgCallDone, reinterpret_cast<intptr_t>(h->vi));
    return resume;
}

uintptr_t Completion(RunArgs const& r) {
    DSHeader* const h = r.h;
    QElement* const e = r.e;
    ReleaseLinkedLock(h);
    auto* const record = static_cast<int32_t*>(h->completionRecord);
    // Without a caller waiting synchronously, the end is reported by message. FinishDataSpace then
    // repeats the lock release, which has no effect the second time.
    if (!record || !record[kCompletionSynchronous])
        return FinishDataSpace(r);
    StopElementTracing(e);
    {
        DSRightsHold lock(h);
        int32_t result = static_cast<int32_t>(kResultReset);
        if (RelaxedLoad(e->abort) == 1) {
            RelaxedStore(h->topElement.abort, 0);
            RelaxedStore(h->viEntry.element.abort, 0);
            RelaxedStore(h->viEntry.element.state, 0);
            result = static_cast<int32_t>(kResultResetCompleted);
        }
        // The result and the cleared abort flags come before the top element's state drops to 0,
        // because state and abort both at 0 are what the kernel loop takes as finished.
        record[kCompletionResult] = result;
        RelaxedStore(h->topElement.state, 0);
        RelaxedStore(h->runCounter, h->runCounter + 1);
    }
    // The wake comes after the mutex is released, so the woken context does not have to wait for
    // this thread to leave it.
    WakeSynchronousContext(e);
    return 0;
}

uintptr_t EndStep(RunArgs const& r) {
    DSHeader* const h = r.h;
    QElement* const e = r.e;
    ReleaseLinkedLock(h);
    StopElementTracing(e);
    QElement* waiter = nullptr;
    {
        DSRightsHold lock(h);
        RelaxedStore(e->state, 0);
        RelaxedStore(e->abort, 0);
        // The waiter is taken and cleared under the lock, so one run end resumes it and a later
        // one finds null.
        waiter = h->runEndWaiter;
        h->runEndWaiter = nullptr;
    }
    if (!waiter)
        return 0;
    ParamTableTerminal const* const value = ParamTerminal(h, 0);
    // Only a nonzero first byte of terminal 0 changes the waiter's state. It is read before the
    // terminals are rebound and stored before the waiter resumes.
    if (value && value->value && *static_cast<uint8_t const*>(value->value))
        RelaxedStore(waiter->state, kStateProbeValue);
    ProbeRebindTerminals(h, 0);
    ResumeProbeWaiter(waiter);
    return 0;
}
