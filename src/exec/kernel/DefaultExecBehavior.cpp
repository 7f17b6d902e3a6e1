/*
 * Turns user commands on a VI into work on its queue elements, choosing the action from the
 * execution state read at each command. A run passes CanDoRunCommand, then Go takes the rights and
 * has CallGoProcSelect queue the top element. Resume and Retry prepare the VI and requeue the
 * element that a code message hands back. Resets pass a state check and end in ResetDataSpace,
 * followed by the panel update and the host report. Apart from the stored context the object keeps
 * no state, so everything is decided from the VI and its data space.
 */
#include "exec/kernel/DefaultExecBehavior.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VICodeVIServices.h"
#include "exec/sched/VIExecState.h"
#include "exec/kernel/VIGoRights.h"
#include "exec/code/VIReset.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/DefaultExecBehavior";
constexpr int16_t kStandardVIType = 2;

// A VI without a context counts as local.
bool RemoteContext(VirtualInstrument* vi) {
    ZBContext* const context = ExecVIContext(vi);
    return context && context->IsRemoteExecution();
}

// The element a Retry or Resume message gave, queued from its start.
void QueueFromStart(QElement* element, char const* missing) {
    if (!element) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << missing;
        return;
    }
    // The element may still carry values from its last run. They are reset before it is queued,
    // since another thread can pick it up as soon as it is on the run queue.
    RelaxedStore(element->shortCount, 0);
    RelaxedStore(element->next, static_cast<QElement*>(nullptr));
    RelaxedStore(element->state, uint8_t{0});
    EnQRunQ(element);
}

// Resume and DoResetCommand act on the first clone instance when there is one, whereas Retry uses
// the VI's own data space.
DataSpace* CloneOrOwnDS(VirtualInstrument* vi) {
    DataSpace* const clone = FirstCloneInstanceDS(vi);
    return clone ? clone : VICodeMainDataSpace(vi);
}

// Nothing runs in the data space: a reset has nothing to do.
bool TopElementIdle(DSHeader* h) {
    // The hold covers just this read and ends on return, so ResetDataSpace is called without it.
    DSRightsHold lock(h);
    return RelaxedLoad(h->topElement.state) == 0;
}

DebugStream& Hex(DebugStream& s, uint32_t value) {
    return s << DbgFmtType<uint32_t>(value, "%x");
}

}  // namespace

MgErr DefaultExecBehavior::Initialize(ZBContext* context, int32_t, int32_t) {
    SetContext(context);
    return mgNoErr;
}

MgErr DefaultExecBehavior::Uninitialize() {
    return mgNoErr;
}

MgErr DefaultExecBehavior::DownloadApp(DownLoadableLinkObj*, unsigned char, IzbContextDownloadNotify*) {
    return mgNoErr;
}

MgErr DefaultExecBehavior::CanDoRunCommand(VirtualInstrument* vi) {
    uint32_t const state = VIExecStateOf(vi);
    if (RefusesRun(state)) {
        Hex(DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
                << "DoRunCommand: " << DbgFmtPStr(ExecVIName(vi)) << " can not be run. eState=0x",
            state);
        return kVINotInRunnableState;
    }
    if (ExecVIInstrState(vi) & kInstrStateNoRun)
        return kVINotInRunnableState;
    // The bad state is excluded here so that a subroutine VI in that state answers
    // kVINotExecutable below and not kVICannotRunThisWay.
    if (state != kExecStateBad && (ExecVIFlags(vi) & kVIFlagSubroutine))
        return kVICannotRunThisWay;
    if (state == kExecStateBad)
        return kVINotExecutable;
    return mgNoErr;
}

MgErr DefaultExecBehavior::DoRunCommand(VirtualInstrument* vi, int32_t, int32_t allowRetry) {
    DataSpace* const ds = VICodeMainDataSpace(vi);
    // Clones branch off first, so the state checks below apply only to a VI's own data space.
    if (void* const record = CloneRecordOf(ds))
        return RunClone(record, ds);
    if (MgErr const err = CanDoRunCommand(vi))
        return err;
    // The state is read afresh because it may have changed since the check, and CanDoRunCommand
    // can be overridden by one that lets the bad state pass.
    uint32_t const state = VIExecStateOf(vi);
    if (state == kExecStateBad)
        return kVINotExecutable;
    if (IsIdleState(state))
        return IsRunnableVIType(ExecVIType(vi)) ? Go(ds) : kVICannotRunThisWay;
    // A paused VI is retried only if the caller allows it; Retry gives no result, so the command
    // reports success once it has been asked for.
    if (state == kExecStatePaused) {
        if (!allowRetry)
            return kVINotInRunnableState;
        Retry(vi);
        return mgNoErr;
    }
    Hex(DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "DoRunCommand: " << DbgFmtPStr(ExecVIName(vi)) << " unknown eState=0x",
        state);
    return kVINotInRunnableState;
}

void DefaultExecBehavior::DoFreeRunCommand(VirtualInstrument* vi, unsigned char) {
    uint32_t const state = VIExecStateOf(vi);
    // Sampled once, before any branch changes the flag.
    bool const continuous = VIRunsContinuously(vi);
    if (state == kExecStateBad || state == 4)
        return;
    if (IsIdleState(state)) {
        // The flag goes on before Go, so the run is already marked continuous when its top element
        // is queued.
        VISetFreeRun(vi);
        Go(VICodeMainDataSpace(vi));
        return;
    }
    // During a run the command only toggles the flag; nothing is reset or queued here.
    if (IsRunningState(state)) {
        if (continuous)
            VIClearFreeRun(vi);
        else
            VISetFreeRun(vi);
        return;
    }
    // In the remaining states the flag is dropped first. A paused continuous VI therefore resumes
    // with it off, and one waiting for a retry is reset with it off.
    if (continuous)
        VIClearFreeRun(vi);
    if (state == kExecStatePaused)
        Resume(vi);
    else if (state == kExecStateRetry)
        ResetVI(VICodeMainDataSpace(vi), 0);
}

MgErr DefaultExecBehavior::DoResetCommand(VirtualInstrument* vi, unsigned char) {
    DataSpace* const own = VICodeMainDataSpace(vi);
    DataSpace* const ds = CloneOrOwnDS(vi);
    // A clone qualifies only by running on a VI reference; the continuous flag counts for the VI's
    // own data space alone. When neither holds, nothing is reset and the answer is still mgNoErr.
    if (ds && (RunsOnVIRef(ds) || (VIRunsContinuously(vi) && ds == own)))
        ExecResetVI(ds, 0);
    return mgNoErr;
}

void DefaultExecBehavior::DoPauseCommand(VirtualInstrument* vi) {
    // A VI whose pause bit is already set gets a panel update instead of a second pause.
    if (ExecVIExecState(vi) & kExecStatePauseBit)
        VIUpdatePanelAfterReset(vi);
    else
        VIPause(vi);
}

MgErr DefaultExecBehavior::ForceCompile(VirtualInstrument*, unsigned char) {
    return mgNoErr;
}

MgErr DefaultExecBehavior::DoFPCloseCommand(VirtualInstrument*) {
    return mgNoErr;
}

MgErr DefaultExecBehavior::Go(DataSpace* ds) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return mgArgErr;
    // The mismatch is only reported; the run goes on with the data space that was passed.
    if (IsRunnableVIType(ExecVIType(vi)) && !CloneRecordOf(ds) && VICodeMainDataSpace(vi) != ds)
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "curDS!=ds!!";
    ClearVIStateBit2InContext(ExecVIContext(vi));
    // A refusal returns before the top element is prepared, so there is no queued work to undo.
    if (MgErr const err = AcquireGoRights(vi, ds))
        return err;
    CallGoProcSelect(ds, ExecVIPriority(vi));
    return mgNoErr;
}

void DefaultExecBehavior::Resume(VirtualInstrument* vi) {
    PrepareVIForResume(vi);
    DataSpace* const ds = CloneOrOwnDS(vi);
    CallRunHook(gExecRunHooks.updateDCOTypesFromDS, ds);
    // The preparation and the type update happen for a remote context too; only the local queueing
    // is left out.
    if (!RemoteContext(vi))
        ResumeVIQueueElement(ds);
}

void DefaultExecBehavior::Reset(DataSpace* ds, int32_t wait) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!vi || !h)
        return;
    // True means that an idle top element ends the reset early, as nothing is running. It stays
    // true for clones and is turned off only by the retry state.
    bool topMustRun = true;
    if (void* const record = CloneRecordOf(ds)) {
        if (!CloneRunsTopLevel(record))
            return;
        Hex(DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
                << "Reset: " << DbgFmtPStr(ExecVIName(vi)) << " (ds=" << static_cast<void const*>(ds)
                << ") wait=0x",
            static_cast<uint32_t>(wait))
            << " ";
    } else {
        uint32_t const state = VIExecStateOf(vi);
        int16_t const type = ExecVIType(vi);
        // Besides a running state, two cases count as running: a standard VI whose data space a
        // caller holds, and any proxy caller.
        bool const mayRun = IsRunningState(state) || (type == kStandardVIType && RelaxedLoad(h->callerHolds)) ||
                            type == kPxCallerVIType;
        // While waiting for a retry the top element may be idle, so the idle test must not stop
        // this reset. ResetDataSpace is told so through the same flag.
        if (state == kExecStateRetry) {
            topMustRun = false;
        } else if (!mayRun) {
            // An idle VI returns silently, since resetting it is harmless; any other state that
            // reaches this point is reported, and the reset is skipped as well.
            if (!IsIdleState(state))
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "unexpected eState in reset";
            return;
        }
    }
    if (topMustRun && TopElementIdle(h))
        return;
    ResetDataSpace(ds, wait, topMustRun);
    // Each hook is loaded once into a local, so the pointer tested is the one called even if the
    // hook changes in between.
    auto const needsUpdate = gExecCommandHooks.panelNeedsUpdateAfterReset.load();
    if (needsUpdate && needsUpdate(vi))
        VIUpdatePanelAfterReset(vi);
    auto const valid = gExecCommandHooks.isValidVI.load();
    auto const report = gExecCommandHooks.reportResetToHost.load();
    // Validity is asked after the reset and the panel update, so the host hears only of a VI that
    // is still valid at this point.
    if (valid && report && valid(vi))
        report(vi, ds);
}

void DefaultExecBehavior::Retry(VirtualInstrument* vi) {
    PrepareVIForRetry(vi);
    // As in Resume, a remote context gets the preparation but no local queueing.
    if (!RemoteContext(vi))
        RetryVIQueueElement(vi);
}

MgErr DefaultExecBehavior::AcquireGoRights(VirtualInstrument* vi, DataSpace* ds) {
    return LocalGoRights(vi, ds);
}

void DefaultExecBehavior::CallGoProcSelect(DataSpace* ds, int32_t priority) {
    PrepareTopElement(ds, priority, true);
}

MgErr DefaultExecBehavior::ResetVI(DataSpace* ds, int32_t wait) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    if (!vi)
        return mgArgErr;
    uint32_t const state = VIExecStateOf(vi);
    // The reference test admits a data space whose VI state alone would refuse the reset, such as
    // a clone run through a VI reference.
    if (!IsRunningState(state) && state != kExecStateRetry && !RunsOnVIRef(ds))
        return kVINotInRunnableState;
    if (ExecVIType(vi) == kPxCallerVIType) {
        if (auto const proxyReset = gExecCommandHooks.proxyResetVI.load())
            proxyReset(ds, wait);
    } else {
        Reset(ds, wait);
    }
    return mgNoErr;
}

int32_t DefaultExecBehavior::RTProtoServer() {
    return 0;
}

RTProtocol* DefaultExecBehavior::GetRTProtocol() {
    return nullptr;
}

FPObserver* DefaultExecBehavior::GenerateLocalFPObserver(VirtualInstrument*) {
    auto const make = GetExecBehaviorServices().newLocalFPObserver;
    // A null result means that no observer maker is installed.
    return make ? make() : nullptr;
}

int32_t DefaultExecBehavior::IsRemoteExecution() {
    return 0;
}

int32_t DefaultExecBehavior::SupportsZIdavozos() {
    return 1;
}

int32_t DefaultExecBehavior::isOnLine() {
    return 1;
}

void ResumeVIQueueElement(DataSpace* ds) {
    QueueFromStart(CodeResumeMsg(ds), "CodeResumeMsg returned NULL");
}

void RetryVIQueueElement(VirtualInstrument* vi) {
    QueueFromStart(CodeRetryMsg(VICodeMainDataSpace(vi)), "CodeRetryMsg returned NULL");
}

void InstallDefaultExecBehavior() {
    GetExecBehaviorServices().newDefaultExecBehavior = [] {
        // Each call makes a new object that nothing here deletes, so it belongs to whoever asked
        // for it.
        return static_cast<TargetExecBehavior*>(new DefaultExecBehavior);
    };
}
