/*
 * Finds the VI reference that a clone data space belongs to and lets the execution system read and
 * set its running mark. InstallVIRefCloneRecords stores these functions as hooks, which pass the
 * record around as an untyped pointer. The record stays owned by the reference code, so a hook's
 * user must not keep it past the reference's destroy.
 */
#include "server/vis/refs/VIRefCloneRecords.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecCommandServices.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

namespace {

// The VI whose references may name the data space.
VirtualInstrument* RefHolder(VirtualInstrument* vi) {
    VirtualInstrument* const holder = vi->SourceOrSelf();
    // A proxy caller with no references of its own stands in for the VI it calls, which is its
    // first callee.
    if (holder->GetVIType() == VirtualInstrument::kPxCallerVI && !holder->GetVIRefs() &&
        holder->Callees().Size() > 0)
        return holder->Callees()[0];
    return holder;
}

}  // namespace

VIRef* FindVIRefForDS(DataSpace* ds) {
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    VirtualInstrument* const holder = vi ? RefHolder(vi) : nullptr;
    if (!holder || !holder->IsReentrant() || ds == holder->GetDataBlock())
        return nullptr;
    for (VIRef* const ref : VIRefsOf(holder))
        if (ref->targetDS == ds)
            return ref;
    return nullptr;
}

bool VIIsRunningTopLevel(VIRef const* ref) {
    return ref && (ref->flags & kViroRunning);
}

void VISetRunningTopLevel(VIRef* ref, bool running) {
    if (ref)
        ref->flags = running ? ref->flags | kViroRunning : ref->flags & ~kViroRunning;
}

void InstallVIRefCloneRecords() {
    ExecCommandHooks& hooks = gExecCommandHooks;
    // Returned as void*; the hooks below cast it back to VIRef*, so they must be given a pointer
    // obtained here.
    hooks.cloneRecord.store([](DataSpace* ds) -> void* { return FindVIRefForDS(ds); });
    hooks.cloneRecordVI.store([](void* record) { return static_cast<VIRef*>(record)->vi; });
    hooks.cloneRunsTopLevel.store([](void* record) { return VIIsRunningTopLevel(static_cast<VIRef*>(record)); });
    hooks.setCloneRunsTopLevel.store(
        [](void* record, bool running) { VISetRunningTopLevel(static_cast<VIRef*>(record), running); });
    hooks.runningVIRef.store([](DataSpace* ds) { return VIIsRunningTopLevel(FindVIRefForDS(ds)); });
}
