/*
 * Moves VIs between their execution states and sends the notices that go with each change. Most
 * operations derive a new four-bit code from the old one, store it and only then notify, so that
 * receivers see the new state. Whether a VI is good or bad is left to its link object when it has
 * one: ChgVIState asks it, and its reaction comes back through a hook as VISetBad or
 * RecomputeVIState. In the code, 1 stands for idle, 2 for running, 4 for reserved and 8 for held,
 * with 0 for bad; suspended (7), retrying (9) and resuming (12) are written as whole values.
 */
#include "editor/vistate/VIExecStates.h"

#include <mutex>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "editor/vistate/ContextVIReset.h"
#include "editor/vistate/ScaleToFit.h"
#include "editor/vistate/VICallerBlocking.h"
#include "editor/vistate/VIStateNotices.h"
#include "editor/vistate/VITreeCode.h"
#include "exec/code/NodeDebugFlags.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/VIExecState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/DebugStream.h"
#include "manager/report/HookCensus.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

using namespace vistate;

namespace {

constexpr char kModule[] = "editor/VIExecStates";
// A longer chain of data spaces than this is a loop: the walk stops there.
constexpr int kMaxChain = 100000;

void SetInstrBits(VirtualInstrument* vi, uint32_t bits, bool on) {
    uint32_t const word = vi->GetVIInstrState();
    vi->SetVIInstrState(on ? word | bits : word & ~bits);
}

bool IsPaused(VirtualInstrument const* vi) {
    return (vi->GetExecState() & kExecStatePauseBit) != 0;
}

// A clone, or a VI that is not reentrant.
bool CloneOrNotReentrant(VirtualInstrument const* vi) {
    return vi->IsClone() || !vi->IsReentrant();
}

DSHeader* HeaderOf(VirtualInstrument const* vi) {
    DataSpace* const ds = vi->GetDataBlock();
    return ds ? ds->Header() : nullptr;
}

HookSlot<PanelHeapWalker> gPanelHeapWalker{"VIExecStates.panelHeapWalker"};
HookSlot<DebugConnectionActive> gDebugConnectionActive{"VIExecStates.debugConnectionActive"};

bool HostDebugs(VirtualInstrument* vi) {
    DebugConnectionActive const active = gDebugConnectionActive.load();
    return active && active(vi);
}

// A pause asked for before the VI could take it.
void ApplyDeferredPause(VirtualInstrument* vi) {
    // VIPause clears the deferred mark, so one request leads to one pause, at the next idle or
    // suspended state.
    DataSpace* const ds = vi->GetDataBlock();
    if (ds && ds->Life().deferredPause)
        vistate::VIPause(vi);
}

// The objects of a suspended VI's panel whose flags have 0x1 and 0x10000
// find 1 in their datum's first byte.
constexpr uint32_t kHeapObjectMarkedForSuspend = 0x10001;

void MarkSuspendedPanelObjects(VirtualInstrument* vi) {
    DataSpace* const ds = vi->GetDataBlock();
    PanelHeapWalker const walk = gPanelHeapWalker.load();
    if (!ds || !walk)
        return;
    // The visitor is a plain function pointer and can capture nothing, so the data space travels
    // as the walk's argument.
    walk(
        vi->GetPanelHeap(),
        [](PanelHeapObject const& object, void* arg) {
            auto* const data = static_cast<DataSpace*>(arg);
            // Both bits must be set: flags of 0x10000 alone do not equal the mask and are skipped.
            // The range check keeps a bad offset from writing outside the data space.
            if ((object.flags & kHeapObjectMarkedForSuspend) == kHeapObjectMarkedForSuspend &&
                DSOffsetInRange(data, object.dataOffset, 1))
                data->Data()[object.dataOffset] = 1;
        },
        ds);
}

// The host is told the new state, then the remote panels.
void Notify(VirtualInstrument* vi) {
    SendVINotice(VINotice::kRTSendVIState, vi, static_cast<intptr_t>(vi->GetVIInstrState()),
                 static_cast<intptr_t>(vi->GetExecState()));
    SendVINotice(VINotice::kFPPNotifyVIStateChange, vi);
}

void ClearFreeRunAndNotify(VirtualInstrument* vi) {
    VIClearFreeRun(vi);
    Notify(vi);
}

// Steps from a data space to the one whose queue element entered it. An owner that is the space's
// own top element, or that lies in the same space, ends the chain; following it would lead back to
// the same header.
DSHeader* CallerOf(DSHeader* h) {
    QElement* const owner = h->viEntry.owner;
    if (!owner || owner == &h->topElement || !owner->ds || owner->ds == h)
        return nullptr;
    return owner->ds;
}

// The link object decides: its reaction sets the VI bad or recomputes it.
void ReevaluateLinkObj(VILinkObj* link) {
    if (MgErr const err = LinkObj::TestIfSelfChangedGoodBadState(link, nullptr))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Error during ChgVIState. code=" << int(err);
}

}  // namespace

namespace vistate {

uint32_t VINeedsState(VirtualInstrument const* vi) {
    return vi->GetExecState() & kExecStateMask;
}

void UpdateAnyVIRunningFlag() {
    // VIs come and go on other threads while the walk runs: the test sets
    // are walked under their lock.
    std::lock_guard<std::recursive_mutex> const lock(TestSetMutex());
    // The first VI with code 2 ends the walk and leaves the flag as it was; only a complete walk
    // without one clears it.
    for (ZBContext* context : ZBContextList().Items())
        for (VirtualInstrument* vi = TestSetHead(context); vi; vi = vi->NextInTestSet())
            if (VINeedsState(vi) == 2)
                return;
    gAnyVIRunning.store(0);
}

void ChgVIState(VirtualInstrument* vi, int32_t force) {
    // With a link object, force is ignored and the object's own verdict counts. Without one, a
    // nonzero force makes the VI bad, and 0 makes it idle unless it is broken.
    if (VILinkObj* const link = vi->GetLinkObj()) {
        ReevaluateLinkObj(link);
        return;
    }
    if (force)
        VISetBad(vi);
    else if (!vi->IsBroken(0))
        RecomputeVIState(vi);
}

void ChgVIStateIfNeeded(VirtualInstrument* vi) {
    VirtualInstrument* const target = vi->SourceOrSelf();
    // Code 0 is already bad, so there is nothing to take back.
    if (VINeedsState(target) == 0)
        return;
    target->SetVIFlags(target->GetVIFlags() | kVIRecomputeRequested);
    vistate::ChgVIState(target, 1);
}

void RecomputeVIState(VirtualInstrument* vi) {
    VISetIdle(vi);
    ScaleToFitRefresh(vi);
}

void VISetIdle(VirtualInstrument* vi) {
    if (DataSpace* const ds = vi->GetDataBlock())
        CallRunHook(gExecRunHooks.updateDCOTypesFromDS, ds);
    uint32_t const old = VINeedsState(vi);
    // Drops the running bit, keeps reserved and held, and sets idle: 2 becomes 1, 6 becomes 5, 0
    // becomes 1.
    SetVINeedsState(vi, (old & 13) | 1);
    // This must follow the write above: ChgVIStateIfNeeded passes over code 0, which a VI just
    // leaving the bad state would still have.
    if (vi->GetVIInstrState() & kInstrChangePending)
        ChgVIStateIfNeeded(vi);
    Notify(vi);
    ApplyDeferredPause(vi);
    if (IsPaused(vi))
        SendVINotice(VINotice::kNoticeDrawSetOrClearedSStep, vi);
    if (VIRunsContinuously(vi))
        ClearFreeRunAndNotify(vi);
    // The code read before the change is passed along, so that receivers can tell which state the
    // VI left.
    SendVINotice(VINotice::kRTSendVIIdle, vi, static_cast<intptr_t>(old));
    SendVINotice(VINotice::kFPPNotifyVIIdle, vi, static_cast<intptr_t>(old));
}

void VISetBad(VirtualInstrument* vi) {
    // Writing 0 also drops the reserved and held bits, whereas VISetIdle keeps them.
    SetVINeedsState(vi, 0);
    SendVINotice(VINotice::kFPPNotifyVIStateChange, vi);
    // In edit mode a bad VI keeps its continuous run setting; VISetIdle ends it in either mode.
    if (VIRunsContinuously(vi) && !(vi->GetVIInstrState() & kInstrEditMode))
        ClearFreeRunAndNotify(vi);
    SendVINotice(VINotice::kNoticeDrawSetVIBad, vi);
    SendVINotice(VINotice::kFPPSendVIStateMessage, vi);
}

void VIStartRunningTopLevel(VirtualInstrument* vi) {
    // Drops the idle bit and keeps reserved and held: 1 becomes 2, 5 becomes 6.
    SetVINeedsState(vi, (VINeedsState(vi) & 14) | 2);
    Notify(vi);
    if (!IsRunnableVIType(vi->GetVIType()))
        return;
    if (IsPaused(vi))
        SendVINotice(VINotice::kNoticeDrawSetOrClearedSStep, vi);
    VISendSuspended(vi);
    ScaleToFitRefresh(vi);
}

// Only sends the active and running notices; the caller has to store the running code first.
void VISendSuspended(VirtualInstrument* vi) {
    SendVINotice(VINotice::kNoticeDrawSetVIActive, vi);
    SendVINotice(VINotice::kFPPNotifyVIRunning, vi);
}

int32_t VIMarkForGo(VirtualInstrument* vi, int32_t mode) {
    // The mark also serves as the visited sign, which ends the recursion on call cycles and shared
    // callees: when A calls B and C and both call D, the second visit to D returns here. Nothing
    // in this walk clears it.
    if (vi->GetVIInstrState() & kInstrGoMark)
        return 0;
    SetInstrBits(vi, kInstrGoMark, true);
    if (vi->GetReserveCount() == 0)
        for (int32_t i = 0; i < vi->Callees().Size(); ++i)
            if (VirtualInstrument* const callee = vi->Callees()[i])
                VIMarkForGo(callee, mode);
    return 0;
}

int32_t DSChainHoldCount(DSHeader* ds) {
    int depth = 0;
    // A null header gives 0, so a VI without a data space counts as not held. The count is read as
    // a signed 16-bit value, and a negative one also ends the walk as a hold.
    for (DSHeader* h = ds; h && depth < kMaxChain; h = CallerOf(h), ++depth)
        if (int32_t const hold = static_cast<int16_t>(h->topElement.holdCount))
            return hold;
    return 0;
}

int32_t VIReserveForCall(VirtualInstrument* vi, int32_t endOfHold) {
    uint32_t const old = VINeedsState(vi);
    uint32_t code = old;
    if (!endOfHold) {
        // Reserving turns idle 1 into 4 for a clone or a VI that is not reentrant, and into 5 for
        // a reentrant original, which stays idle itself. A suspended 7 stays 7; without the
        // exception it would become 6.
        if (code != 9 && code != 7 && CloneOrNotReentrant(vi))
            code &= ~1u;
        code |= 4;
        // Each reservation adds one even when the code stays the same, so each needs its own
        // VIUnreserve.
        vi->SetReserveCount(static_cast<uint16_t>(vi->GetReserveCount() + 1));
        SendVINotice(VINotice::kNoticeIncDecReservedCount, vi, 1);
    } else if (vi->GetVIFlags() & kVIEndOfHoldTest) {
        // While the chain still holds, the count is returned before anything is changed or sent.
        // This is the only path with a nonzero result.
        if (int32_t const hold = DSChainHoldCount(HeaderOf(vi)))
            return hold;
        SetVINeedsState(vi, code & ~8u);
        Notify(vi);
        return 0;
    } else {
        // A suspended VI resumes: 7 becomes 12, and when nothing in the chain holds any more, the
        // next step clears 8 and leaves 4, plainly reserved.
        if (code == 7 && CloneOrNotReentrant(vi))
            code = 12;
        if (DSChainHoldCount(HeaderOf(vi)) == 0)
            code &= ~8u;
    }
    SetVINeedsState(vi, code);
    // The general state notice is sent only for a real change, while the notices below go out on
    // every call that gets here.
    if (code != old)
        Notify(vi);
    ScaleToFitRefresh(vi);
    SendVINotice(VINotice::kNoticeDrawReservedVI, vi, endOfHold);
    SendVINotice(VINotice::kFPPNotifyVIStateChange, vi);
    return 0;
}

void VIUnreserve(VirtualInstrument* vi) {
    uint16_t const count = vi->GetReserveCount();
    // The test keeps an unsigned count of 0 from wrapping to 65535.
    if (count > 0)
        vi->SetReserveCount(static_cast<uint16_t>(count - 1));
    SendVINotice(VINotice::kNoticeIncDecReservedCount, vi, -1);
    if (vi->GetReserveCount() == 0) {
        // The last reservation is gone. A VI that is not running is made idle, while a running one
        // only loses its reservation below.
        if (!(VINeedsState(vi) & 2))
            RecomputeVIState(vi);
        // The code is read again because the recompute changed it. VISetIdle keeps the reserved
        // and held bits, so they are removed here: 4 became 5 and now ends as 1, while a running 6
        // ends as 2.
        SetVINeedsState(vi, VINeedsState(vi) & 3);
        Notify(vi);
    }
    SendVINotice(VINotice::kNoticeDrawClearVIReserved, vi);
}

void VISetHeld(VirtualInstrument* vi) {
    if (DSChainHoldCount(HeaderOf(vi)) == 0)
        return;
    SetVINeedsState(vi, VINeedsState(vi) | 8);
    // The two notices of Notify are sent separately here, so that a debugging host gets its
    // running notice between them.
    SendVINotice(VINotice::kRTSendVIState, vi, static_cast<intptr_t>(vi->GetVIInstrState()),
                 static_cast<intptr_t>(vi->GetExecState()));
    if (HostDebugs(vi))
        SendVINotice(VINotice::kNoticeSetVIRunning, vi);
    SendVINotice(VINotice::kFPPNotifyVIStateChange, vi);
}

void VISetSuspended(VirtualInstrument* vi) {
    // The whole code is replaced, so the earlier bits are lost; the end of the hold in
    // VIReserveForCall tests for exactly this 7.
    SetVINeedsState(vi, 7);
    Notify(vi);
    ApplyDeferredPause(vi);
    if (!vi->GetPanelHeap())
        return;
    if (IsPaused(vi))
        SendVINotice(VINotice::kNoticeDrawSetOrClearedSStep, vi);
    MarkSuspendedPanelObjects(vi);
}

void VISuspendAtCall(VirtualInstrument* vi) {
    // The debugger and window notices go out while the VI still has its old code; VISetSuspended
    // stores 7 after them.
    if (HostDebugs(vi))
        SendVINotice(VINotice::kNoticeSetVISuspended, vi);
    SendVINotice(VINotice::kNoticeActiveFPWindowsNonModal, vi, 1);
    VISetSuspended(vi);
}

void VISetRetrying(VirtualInstrument* vi) {
    SetVINeedsState(vi, 9);
    Notify(vi);
    SendVINotice(VINotice::kNoticeSetVIRetrying, vi);
}

void VISetResuming(VirtualInstrument* vi) {
    SetVINeedsState(vi, 12);
    Notify(vi);
    SendVINotice(VINotice::kNoticeSetVIResuming, vi);
}

void VIPause(VirtualInstrument* vi) {
    vi->SetExecState(vi->GetExecState() | kExecStatePauseBit);
    Notify(vi);
    // The pause has now been taken. Were the mark left set, the next idle or suspended state would
    // pause the VI again.
    if (DataSpace* const ds = vi->GetDataBlock())
        ds->Life().deferredPause = 0;
    VISetPauseApplied(vi, 1);
    SendVINotice(VINotice::kNoticeDrawSetVIPaused, vi);
    SendVINotice(VINotice::kFPPNotifyVIPaused, vi);
    SendVINotice(VINotice::kRDSetVIPaused, vi);
}

void VISetPauseApplied(VirtualInstrument* vi, int32_t on) {
    // The bit records that the nodes carry the stop flag; VIUpdatePanelAfterReset reads it to
    // decide whether parked elements have to be released.
    SetInstrBits(vi, kInstrPauseApplied, on != 0);
    Notify(vi);
    SetDSNodeDebugFlags(HeaderOf(vi), -1, kNodeFlagStop, on);
}

void VIUpdatePanelAfterReset(VirtualInstrument* vi) {
    vi->SetExecState(vi->GetExecState() & ~kExecStatePauseBit);
    Notify(vi);
    if (!(vi->GetVIInstrState() & kInstrPauseApplied))
        return;
    // The nodes lose the pause too: else the released elements would stop
    // again at the next node.
    VISetPauseApplied(vi, 0);
    ReleaseParkedElementsLocked(HeaderOf(vi));
}

void VISendFlags(VirtualInstrument* vi) {
    SendVINotice(VINotice::kNoticeDrawSetOrClearedSStep, vi);
}

void SwitchModes(VirtualInstrument* vi) {
    uint32_t const code = VINeedsState(vi);
    // A running, reserved or held VI cannot stay in edit mode, so the bit is forced off. The
    // switch below then does not apply, as it needs code 1.
    if (code > 1 && (vi->GetVIInstrState() & kInstrEditMode)) {
        SetInstrBits(vi, kInstrEditMode, false);
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "SwitchModes: (" << static_cast<void const*>(vi) << ") Coerced instrState to ~editing";
    }
    int16_t const type = vi->GetVIType();
    bool const switches = type == 2 || type == 4 || type == 10 || type == 12 || type == 13;
    if (code != 1 || !switches)
        return;
    // Each call toggles the mode: a word of 0x80000 (editing) becomes 0x800000, and the next call
    // turns that back into 0x80000. Other bits are kept.
    uint32_t const word = vi->GetVIInstrState();
    if (word & kInstrEditMode)
        vi->SetVIInstrState((word | kInstrModeBeforeSwitch) & ~kInstrEditMode);
    else
        vi->SetVIInstrState((word & ~kInstrModeBeforeSwitch) | kInstrEditMode);
}

void SetDocMod(VirtualInstrument* vi, void const* h, uint32_t modMask) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "Doc Mod in RT!!!!! vi " << static_cast<void const*>(vi) << "  h " << h << "  modMask "
        << DbgFmtType<unsigned long>(modMask, "%lx");
}

}  // namespace vistate

void SetPanelHeapWalker(PanelHeapWalker walker) {
    gPanelHeapWalker.store(walker);
}

void SetDebugConnectionActive(DebugConnectionActive active) {
    gDebugConnectionActive.store(active);
}

void InstallVIExecStateServices() {
    // Reservation answers the count after the change: the walk descends
    // into the callees of a VI reserved once or released by its last caller.
    gExecRunHooks.reserveVI.store([](VirtualInstrument* vi, int32_t endOfHold) {
        // The hold count this may return is dropped; callers of the hook see only the reserve
        // count.
        VIReserveForCall(vi, endOfHold);
        return static_cast<int32_t>(vi->GetReserveCount());
    });
    gExecRunHooks.unreserveVI.store([](VirtualInstrument* vi) {
        VIUnreserve(vi);
        return static_cast<int32_t>(vi->GetReserveCount());
    });
    gExecRunHooks.recomputeVIState.store(RecomputeVIState);
    // Pairs with updateCallersAtRunStart below: what VIBlockCallers blocks at the start of a run
    // is released here at its end.
    gExecRunHooks.updateCallersAtRunEnd.store(VIUnblockCallers);
    gExecRunHooks.checkAnyVIRunning.store(UpdateAnyVIRunningFlag);
    gExecRunHooks.notifyVIState.store(Notify);
    gExecCommandHooks.checkVITreeCode.store(vistate::CheckVITreeCode);
    gExecCommandHooks.viMarkForGo.store(vistate::VIMarkForGo);
    gExecCommandHooks.viStartRunningTopLevel.store(vistate::VIStartRunningTopLevel);
    gExecCommandHooks.updateCallersAtRunStart.store(VIBlockCallers);
    gExecCommandHooks.viPause.store(vistate::VIPause);
    gExecCommandHooks.viUpdatePanelAfterReset.store(vistate::VIUpdatePanelAfterReset);
    // The linker's reaction once a VI link object turned bad or good.
    GetVILifeHooks().chgVIState.store([](VirtualInstrument* vi, int32_t bad) {
        // The state is set directly because ChgVIState would ask the link object again and could
        // lead back into this hook.
        if (bad)
            VISetBad(vi);
        else
            RecomputeVIState(vi);
    });
    // A reference bound under another identity: the VI's state checked again.
    GetVILifeHooks().chgVIStateIfNeeded.store(vistate::ChgVIStateIfNeeded);
    // A VI whose own bad state changed has its link object re-evaluated.
    gVILinkHooks.reevaluateLinkObj.store([](VILinkObj* obj, bool) { ReevaluateLinkObj(obj); });
    GetContextServices().resetActiveVIs = ResetContextActiveVIs;
}
