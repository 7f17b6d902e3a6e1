#include "exec/code/VIReset.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "context/app/ZBContext.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSettings.h"
#include "exec/sched/ExecTicker.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/code/ResetList.h"
#include "exec/code/VICallSupport.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/sched/VIExecState.h"
#include "exec/code/VIRunSteps.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/VIReset";

// A waiting reset is under way.
std::atomic<bool> gWaitResetUnderWay{false};

VirtualInstrument* VIOf(DSHeader const* ds) {
    return static_cast<VirtualInstrument*>(ds->vi);
}

void SetAbort(QElement* e, uint8_t value) {
    RelaxedStore(e->abort, value);
}

void SetCloneAborts(DSHeader* ds, uint8_t value) {
    if (!ds->clones)
        return;
    for (int32_t i = 0; i < ds->cloneCount; ++i)
        SetAbort(&ds->clones[i], value);
}

// A caller that is not the owner leaves the VI, under "dsRights": the top
// element is marked for abort, any other waiting caller goes home.
void RemoveWaitingCaller(DSHeader* ds, VIEntry* entry, QElement* e) {
    if (e == &ds->topElement && RelaxedLoad(e->state) != 0) {
        SetAbort(e, 1);
        ResetListInsert(ds);
        return;
    }
    if (ds->lockWordOption || !entry->waiting.queue || !RemQUnprotected(entry->waiting.queue, e))
        return;
    RelaxedStore(e->state, uint8_t{0});
    vicall::ClearWaitingToEnter(e);
    vicall::QueueOnCallerContext(e);
}

// Marks every element of the data space and puts it on the reset list,
// under "dsRights".
void StartReset(DSHeader* ds, QElement* e) {
    if (e)
        vicall::CountRun(ds);
    ds->resetMarker = e ? 0 : 1;
    if (e == &ds->topElement)
        SetAbort(e, 1);
    if (e && ds->resetState) {
        RelaxedStore(ds->viEntry.element.state, uint8_t{2});
        ds->resetState = 0;
    }
    SetAbort(&ds->viEntry.element, 1);
    SetCloneAborts(ds, 1);
    if (!ResetListInsert(ds))
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Insert of existing dsh " << static_cast<void const*>(ds);
    if (ExecVIType(VIOf(ds)) != kPxCallerVIType)
        ReleaseParkedElements(ds);
    if (auto const end = gExecDebugHooks.endPendingWaits.load())
        end(ds);
    if (QElement* const waiter = ds->runEndWaiter) {
        ds->runEndWaiter = nullptr;
        ResumeProbeWaiter(waiter);
    }
    CallElementCleanupProcs(ds);
}

DebugStream& NameVI(DebugStream& s, DataSpace* ds) {
    return s << DbgFmtPStr(ExecVIName(ds->VI())) << " (ds=" << static_cast<void const*>(ds) << ")";
}

// Pumps and works through the reset list until it is empty or the bound
// runs out: ncTimeOutErr then, with the VI named.
MgErr WaitForResetList(DataSpace* ds) {
    using Clock = std::chrono::steady_clock;
    int32_t const boundMs = GetExecSettings().resetWaitTimeoutMs.load(std::memory_order_relaxed);
    auto const deadline = Clock::now() + std::chrono::milliseconds(boundMs > 0 ? boundMs : 0);
    while (!ProcessResetList()) {
        if (Clock::now() >= deadline) {
            DebugStream report(kFile, __LINE__, _rcsid_, kDWarn);
            report << "Reset: gave up waiting after " << boundMs << " ms for ";
            NameVI(report, ds) << ": " << ResetListCount() << " data spaces still being reset";
            return kResetWaitTimedOut;
        }
        if (CurrentECIsUISystem()) {
            DeliverPendingRunEnds();
            ThMsgPump(GetHandleOS(GetCurrentEC()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return mgNoErr;
}

}  // namespace

extern "C" int32_t RemQEVIEntry(QElement* element, VIEntry* entry) {
    if (!entry || entry->tag != kVIEntryTag)
        return 0;
    DSHeader* const ds = vicall::HeaderOf(entry);
    DSRightsHold rights(ds);
    QElement* const owner = vicall::Owner(entry);
    bool const isOwner = owner == element;
    if (element && !isOwner && ExecVIType(VIOf(ds)) != kPxCallerVIType) {
        RemoveWaitingCaller(ds, entry, element);
        return 0;
    }
    if (RelaxedLoad(ds->viEntry.element.abort) == 1) {
        if (!ResetListContains(ds))
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "dataspace not on gHResetDataSpaces when expected";
        return 0;
    }
    StartReset(ds, element);
    return 1;
}

MgErr ResetDataSpace(DataSpace* ds, int32_t wait, bool topMustRun) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgArgErr;
    if (topMustRun) {
        DSRightsHold rights(h);
        if (RelaxedLoad(h->topElement.state) == 0)
            return mgNoErr;
    }
    bool nested = false;
    if (wait) {
        nested = gWaitResetUnderWay.exchange(true);
        if (nested) {
            DebugStream report(kFile, __LINE__, _rcsid_, kDPrintf);
            NameVI(report << "Doing a recursive WaitReset for ", ds);
        }
    }
    CodeResetMsg(ds, &h->topElement);
    SetResetBO(1);
    ProcessResetList();
    MgErr const err = wait ? WaitForResetList(ds) : mgNoErr;
    if (wait && !nested)
        gWaitResetUnderWay.store(false);
    return err;
}

int32_t FinishResetOfVIElement(DSHeader* ds) {
    if (!ds)
        return 0;
    DSRightsHold rights(ds);
    SetCloneAborts(ds, 0);
    if (RelaxedLoad(ds->viEntry.element.abort) != 1) {
        ds->resetState = 1;
        return 1;
    }
    int32_t const answer = ds->resetMarker;
    if (answer) {
        ds->resetState = 1;
        RelaxedStore(ds->viEntry.element.state, uint8_t{0});
    } else {
        RelaxedStore(ds->viEntry.element.state, uint8_t{2});
    }
    return answer;
}

void SettleVIRunState(DSHeader* ds) {
    if (!ds)
        return;
    auto* const vi = VIOf(ds);
    if (!FinishResetOfVIElement(ds)) {
        if (ZBContext* const context = ExecVIContext(vi))
            context->Resume(vi);
        return;
    }
    SetVINeedsState(vi, IdleState(VIExecStateOf(vi)));
    DSRightsHold rights(ds);
    vicall::CountRun(ds);
    SetAbort(&ds->viEntry.element, 0);
}
