/*
 * Decides whether a VI may run and readies it for the start. LocalGoRights checks state and code,
 * marks the VI, settles its priority and reserves the tree below it; PrepareTopElement then sets
 * up the queue element and may queue it. A clone takes a shorter way through the checks, and
 * RunClone guards the start of a clone as a top-level run. Refusals come before the marks, so a
 * refused VI keeps its state.
 */
#include "exec/kernel/VIGoRights.h"

#include "exec/code/CodeMessages.h"
#include "exec/code/DSReservation.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ExecCommandServices.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/kernel/PriorityInheritance.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "exec/code/VIRunSteps.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIGoRights";
// Lies just above the priorities that StartUsedThreads marks, so the call marks none and serves
// only to start threads that earlier marks have made necessary.
constexpr int32_t kStartThreadsPriority = 5;

uint8_t ClassByteOf(VirtualInstrument const* vi) {
    int32_t const pref = ExecVIPrefExecSystem(vi);
    return pref < 0 ? kSameAsCallerClass : static_cast<uint8_t>(pref);
}

// Priority and class from the VI, then the callers' priorities again.
void TakePriorityFromVI(VirtualInstrument* vi, DSHeader* h) {
    if (auto* const table = static_cast<ParamTable*>(h->paramTable))
        table->flags = 0;
    h->execClass = ClassByteOf(vi);
    // The effective priority falls back to the VI's own first, which drops what an earlier caller
    // had passed on. MarkCallersChanged then raises it again: own 1 with a caller at 3 ends at 3.
    h->ownPriority = h->priority = static_cast<uint8_t>(ExecVIPriority(vi));
    MarkCallersChanged(vi);
}

void ReserveCallees(VirtualInstrument* vi) {
    for (VirtualInstrument* callee : ExecVICallees(vi))
        ReserveVITree(callee, 0);
    // A clone also relies on its source, so the source's tree is reserved along with the callees.
    if (ExecVIFlags3(vi) & kVIFlag3Clone)
        if (VirtualInstrument* const source = ExecVICloneSource(vi))
            ReserveVITree(source, 0);
}

MgErr CloneGoRights(VirtualInstrument* vi, DSHeader* h) {
    if (CheckVITreeCode(vi, 0))
        return 1;
    if (IsRunnableVIType(ExecVIType(vi)))
        TakePriorityFromVI(vi, h);
    return mgNoErr;
}

}  // namespace

MgErr LocalGoRights(VirtualInstrument* vi, DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!vi || !h)
        return mgArgErr;
    // Tested first, so a clone gets only the code check and its priority, without the run state
    // test, the marks or the reservations below.
    if (CloneRecordOf(ds))
        return CloneGoRights(vi, h);
    int16_t const type = ExecVIType(vi);
    uint32_t const state = VIExecStateOf(vi);
    if (IsRunnableVIType(type) && RefusesRun(state)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "LocalGoRights: " << DbgFmtPStr(ExecVIName(vi)) << " can not be run. eState=0x"
            << DbgFmtType<uint32_t>(state, "%x");
        return kVINotInRunnableState;
    }
    if (CheckVITreeCode(vi, IsTopLevelVIType(type) ? 1 : 0))
        return 1;
    if (IsTopLevelVIType(type) && !h->paramTable) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << DbgFmtPStr(ExecVIName(vi)) << " was trying to execute when it had not been compiled correctly";
        return kVINotInRunnableState;
    }
    VIMarkForGo(vi);
    VIStartRunningTopLevel(vi);
    // Other types are done once marked; priority, reservation and threads concern runnable types
    // only.
    if (!IsRunnableVIType(type))
        return mgNoErr;
    TakePriorityFromVI(vi, h);
    UpdateCallersAtRunStart(vi);
    DSReserveUnreserve(ds, 1);
    ReserveCallees(vi);
    StartUsedThreads(kStartThreadsPriority);
    return mgNoErr;
}

QElement* PrepareTopElement(DataSpace* ds, int32_t priority, bool enqueue) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return nullptr;
    QElement* const top = &h->topElement;
    RelaxedStore(top->level, static_cast<uint8_t>(priority));
    RelaxedStore(top->next, static_cast<QElement*>(nullptr));
    {
        // State and abort change under one hold, so another holder does not meet the new state
        // with an old abort.
        DSRightsHold lock(h);
        RelaxedStore(top->state, uint8_t{8});
        RelaxedStore(top->abort, uint8_t{0});
    }
    RelaxedStore(top->shortCount, 0);
    RelaxedStore(top->callSite, h->paramTable);
    CodeGoMsg(ds);
    // A caller that passes false runs the element itself, as SynchGo does.
    if (!enqueue)
        return top;
    // Comes after all fields are set, because a queued element may be taken by another thread at
    // once.
    EnQRunQ(top);
    return top;
}

MgErr RunClone(void* record, DataSpace* ds) {
    if (!record)
        return kNoCloneRecord;
    auto const recordVI = gExecCommandHooks.cloneRecordVI.load();
    VirtualInstrument* const vi = recordVI ? recordVI(record) : (ds ? ds->VI() : nullptr);
    // A record already running as top level is refused, so one clone has at most one such run at a
    // time.
    if (CloneRunsTopLevel(record)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "DoRunCommand: " << DbgFmtPStr(ExecVIName(vi)) << " can not be run. This target VI is already active";
        return kVINotInRunnableState;
    }
    // Refused before the mark, which would otherwise keep the record active.
    if (!IsRunnableVIType(ExecVIType(vi)))
        return kVICannotRunThisWay;
    if (auto const mark = gExecCommandHooks.setCloneRunsTopLevel.load())
        mark(record, true);
    ExecGo(ds);
    return mgNoErr;
}
