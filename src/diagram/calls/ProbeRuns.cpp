/*
 * Shows probe values after nodes have run and makes the calling element wait for the custom probes
 * among them. RunProbesForNodes sets the caller's hold count to the number of custom probes and
 * starts each through RunCustomProbe. ProbeFinished counts down once for each run that ends or
 * could not start, and the last one queues the caller again. RefreshProbe and RunSmartProbe show
 * saved values with no caller waiting. InstallProbeServices connects these functions to the
 * execution system.
 */
#include <atomic>
#include <new>
#include <unordered_set>
#include <vector>

#include "data/core/CopyData.h"
#include "diagram/calls/ProbeServices.h"
#include "diagram/calls/ProbeValues.h"
#include "exec/code/CodeMessages.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecProbeSupport.h"
#include "exec/sched/RunQueue.h"
#include "linker/vihooks/VILifeHooks.h"
#include "vi/VirtualInstrument.h"

ProbeHostHooks gProbeHostHooks;

namespace {

// The caller's run stage that checks the probes of its node again, and its
// state while custom probes run for it.
constexpr int32_t kStageProbeCheck = 17;
constexpr uint8_t kCallerWaitsForProbes = 1;

bool IsHookedCustom(VirtualInstrument const* vi) {
    return vi->GetVIType() == VirtualInstrument::kStandardVI && vi->GetProbedDS();
}

DSHeader* OwnHeader(VirtualInstrument const* vi) {
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    return ds ? ds->Header() : nullptr;
}

// A probe that runs or has a caller waiting on it takes no new value.
bool Busy(DSHeader* own) {
    DSRightsHold rights(own);
    return own->topElement.state == 1 || own->runEndWaiter;
}

// Computed in 64 bits, so first + count cannot overflow. First 5 and count 3 accept signals 5, 6
// and 7.
bool InRange(VirtualInstrument const* p, int32_t first, int32_t count) {
    int64_t const i = p->GetProbeSignal();
    return i >= first && i < int64_t{first} + count;
}

// The value into the custom probe's indicator: converted into its type
// with flag 0x800, else through the object's copy routine.
MgErr ShowInIndicator(VirtualInstrument const* probe, DSHeader* own, int32_t indicator, DSHeader* ds, TDR const& type,
                      void* value, bool useAfter) {
    DCORecord const* const record = DCOAt(own, indicator);
    void* const destination = DCOSlotHome(own, record);
    if (!destination)
        return mgArgErr;
    ProbeSourceContext const source(ds);
    if (probe->GetVIFlags() & kProbeConvertCustom)
        return CopyDataConvertTDR(type, DCOValueType(own, record), value, destination, 0);
    // Only a current value may still be a view that needs the full copy; a saved one was made full
    // when it was stored.
    FullProbeValue const full(type, value, !useAfter);
    return full.Error() ? full.Error() : CallDCOCopyRoutine(probe->GetDataBlock(), indicator, full.Value(), destination);
}

// An empty slot answers false, the same as a context without the connection.
bool Has(HookSlot<bool (*)(ZBContext*)> const& slot, VirtualInstrument const* vi) {
    auto const has = slot.load();
    return has && has(vi->GetContext());
}

// A custom probe of a VI served to a development host runs there, unless a
// remote-debug connection of the probe's context shows it here.
bool RunsHere(VirtualInstrument const* probed, VirtualInstrument const* probe) {
    // With neither hook installed the first test is true, so probes run here.
    return !Has(gProbeHostHooks.contextHasHost, probed) || Has(gProbeHostHooks.contextHasRDConnection, probe);
}

// Each caller is looked at once, so that shared subVIs cost one visit.
bool CalledFromProbe(VirtualInstrument* vi, std::unordered_set<VirtualInstrument*>& seen) {
    // Climbs through the callers and tests only VIs that have none. If C is called by A and B, and
    // B is a hooked custom probe without callers, the answer for C is true. VIs that only call
    // each other in a circle have no root and give false.
    if (!seen.insert(vi).second)
        return false;
    VirtualInstrument::CallersIter it(vi);
    bool root = true;
    for (VirtualInstrument* caller = it.Current(); caller; caller = it.Next()) {
        root = false;
        if (CalledFromProbe(caller, seen))
            return true;
    }
    return root && IsHookedCustom(vi);
}

}  // namespace

// Copies the value into the probe's indicator, records the caller as the one to wake and starts
// the probe. On 1 no run was started for this caller, so RunProbesForNodes must count that probe
// off itself.
int32_t RunCustomProbe(int32_t index, VirtualInstrument* probe, DSHeader* ds, QElement* caller, int32_t useAfter) {
    DSHeader* const own = OwnHeader(probe);
    TDR type;
    // The saved value is already of the full type; the current one of a
    // substring or subarray is copied into a full string or array.
    void* const value = useAfter ? GetAfterProbeData(index, ds, &type) : GetProbePointData(index, ds, &type);
    if (!value || type.IsEmpty() || !own || Busy(own))
        return 1;
    int32_t const indicator = SetProbeVIParamTable(own, 4);
    if (indicator < 0)
        return 1;
    if (ShowInIndicator(probe, own, indicator, ds, type, value, useAfter != 0))
        return 1;
    {
        DSRightsHold rights(own);
        // Tested again because Busy gave up the rights on return, and another caller may have been
        // recorded since.
        if (own->runEndWaiter)
            return 1;
        // Recorded before the start, so that a run ending at once already finds its waiter.
        own->runEndWaiter = caller;
    }
    if (ExecGo(probe->GetDataBlock()) != mgNoErr) {
        DSRightsHold rights(own);
        // Withdrawn only if it is still this caller, so that another one's entry is not erased.
        if (own->runEndWaiter == caller)
            own->runEndWaiter = nullptr;
        return 1;
    }
    return 0;
}

void ProbeCallerWaitFor(QElement* caller, int32_t count) {
    std::atomic_ref<int32_t>(caller->holdCount).store(count, std::memory_order_release);
}

int32_t ProbeFinished(QElement* caller) {
    if (!caller)
        return 0;
    // fetch_sub returns the count before the subtraction. From 3, the calls see 3, 2 and 1, and
    // only the one that sees 1 queues the caller.
    if (std::atomic_ref<int32_t>(caller->holdCount).fetch_sub(1, std::memory_order_acq_rel) != 1)
        return 0;
    EnQRunQ(caller);
    return 1;
}

// Walks the list twice: first for a probe still running, then to show the values. Nothing is saved
// or shown until the first walk is through.
int32_t RunProbesForNodes(int32_t first, int32_t count, DSHeader* ds, QElement* caller, int32_t options) {
    if (first < 1 || count < 1 || !ds || ds->verifier != kDataSpaceTag)
        return 0;
    std::vector<VirtualInstrument*> custom;
    {
        DSRightsHold rights(ds);
        auto* const head = static_cast<VirtualInstrument*>(ds->probeList);
        for (VirtualInstrument* p = head; p; p = p->NextProbe()) {
            DSHeader* const own = OwnHeader(p);
            if (!IsHookedCustom(p) || !InRange(p, first, count) || !own)
                continue;
            DSRightsHold inner(own);
            // Such a run has no waiter, as when RunSmartProbe started it with a null caller. This
            // caller becomes its waiter with a count of 1 and repeats the whole check at stage 17.
            if (own->topElement.state == 1 && !own->runEndWaiter && caller) {
                // The caller comes back to this check once that run ended.
                ProbeCallerWaitFor(caller, 1);
                RelaxedStore(caller->runStage, kStageProbeCheck);
                own->runEndWaiter = caller;
                return 1;
            }
        }
        // Errors are dropped, so a point without a value or without after-probe copies does not
        // stop the others.
        if (options & 2)
            for (int64_t i = first; i < int64_t{first} + count; ++i)
                SaveAfterProbeValue(static_cast<int32_t>(i), ds);
        // Plain probes are updated at once; custom ones are collected, because their number must
        // be known before the first starts.
        for (VirtualInstrument* p = head; p; p = p->NextProbe()) {
            if (!InRange(p, first, count))
                continue;
            if (p->GetVIType() == VirtualInstrument::kProbeVI)
                UpdateProbe(p->GetProbeSignal(), p, ds, 0);
            else if (IsHookedCustom(p))
                custom.push_back(p);
        }
        if (custom.empty() || !caller)
            return 0;
        // The caller does not run while it waits.
        StopElementTracing(caller);
        // Set in full before the first start. Raised one by one, the count could reach zero with
        // probes still to be started, and the caller would run too early.
        ProbeCallerWaitFor(caller, static_cast<int32_t>(custom.size()));
        RelaxedStore(caller->state, kCallerWaitsForProbes);
        for (VirtualInstrument* p : custom)
            if (RunCustomProbe(p->GetProbeSignal(), p, ds, caller, 0))
                ProbeFinished(caller);
    }
    return 1;
}

int32_t RefreshProbe(DSHeader* ds, int32_t index, VirtualInstrument* probe) {
    auto const* const vi = ds ? static_cast<VirtualInstrument const*>(ds->vi) : nullptr;
    // Needs after-probes switched on in the probed VI, since the saved value is what gets shown.
    if (!vi || !probe || !(vi->GetVIInstrState() & kInstrAfterProbes) || index < 1)
        return 0;
    DSRightsHold rights(ds);
    if (!IsHookedCustom(probe))
        UpdateProbe(index, probe, ds, 1);
    else if (RunsHere(vi, probe))
        RunCustomProbe(index, probe, ds, nullptr, 1);
    return 1;
}

void RunSmartProbe(DSHeader* ds, int32_t number) {
    if (!ds || ds->verifier != kDataSpaceTag || number <= 0)
        return;
    DSRightsHold rights(ds);
    // Only the first match on the list is run; the walk stops there even if that run was refused.
    for (auto* p = static_cast<VirtualInstrument*>(ds->probeList); p; p = p->NextProbe())
        if (p->GetProbeSignal() == number && IsHookedCustom(p) && p->GetProbeRec()) {
            // The host asks for the run itself.
            RunCustomProbe(number, p, ds, nullptr, 1);
            return;
        }
}

void ResetCustomProbes(DSHeader* ds) {
    if (!ds || ds->verifier != kDataSpaceTag)
        return;
    DSRightsHold rights(ds);
    for (auto* p = static_cast<VirtualInstrument*>(ds->probeList); p; p = p->NextProbe())
        if (DataSpace* const own = IsHookedCustom(p) ? p->GetDataBlock() : nullptr)
            CodeResetMsg(own, &own->Header()->topElement);
}

void VIIsCalledFromProbe(bool* flag, VirtualInstrument* vi) {
    // A flag already true is kept, so one flag can gather the answer over several VIs.
    if (!flag || !vi || *flag)
        return;
    // When memory runs out during the search the flag stays false.
    try {
        std::unordered_set<VirtualInstrument*> seen;
        *flag = CalledFromProbe(vi, seen);
    } catch (std::bad_alloc const&) {
    }
}

void SendRunSmartProbeAck(VirtualInstrument* probe) {
    if (!probe)
        return;
    if (auto const send = gProbeHostHooks.sendAfterProbesState.load())
        send(probe, probe->GetVIInstrState());
}

void InstallProbeServices() {
    gExecProbeHooks.enableAfterProbes.store(EnableVIAfterProbes);
    gExecProbeHooks.disposeAfterProbeFields.store([](DataSpace* ds) {
        if (ds)
            DisposeAfterProbeFields(ds->Header());
    });
    gExecProbeHooks.probeCallReturnCheck.store(
        [](int32_t first, int32_t count, DataSpace* ds, QElement* element, int32_t) {
            // Passes options 0, so this route shows probes without saving after-probe values.
            return ds ? RunProbesForNodes(first, count, ds->Header(), element, 0) : 0;
        });
    gExecProbeHooks.probeRebindTerminals.store(SetProbeVIParamTable);
    gExecProbeHooks.resumeProbeWaiter.store(ProbeFinished);
    gExecDebugHooks.endPendingWaits.store(ResetCustomProbes);
    // Covers both roles of the VI: first it is unhooked as a probe, then the probes hooked on its
    // own data space are removed.
    GetVILifeHooks().unhookProbe.store([](VirtualInstrument* vi) {
        UnhookProbeVI(vi);
        if (DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr)
            UnhookAllProbes(ds->Header());
    });
}
