/*
 * Holds two replaceable hooks and calls those that the trace flags of an element's owning context
 * ask for.
 */
#include "exec/core/ElementTracing.h"

#include "exec/core/ExecAtomics.h"

namespace {

HookSlot<TraceVIRunStopFn> gTraceVIRunStop{"exec.SetTraceVIRunStop"};
HookSlot<ProfileSwitchVIFn> gProfileSwitchVI{"exec.SetProfileSwitchVI"};

}  // namespace

void SetTraceVIRunStop(TraceVIRunStopFn fn) {
    gTraceVIRunStop.store(fn);
}

void SetProfileSwitchVI(ProfileSwitchVIFn fn) {
    gProfileSwitchVI.store(fn);
}

void StopElementTracing(QElement* element) {
    // A null element or one without an owner counts as having no flags, so neither hook runs. With
    // flags 0x3, the stop event precedes the profiler's switch.
    ExecContext* const owner = element ? RelaxedLoad(element->owner) : nullptr;
    uint32_t const flags = owner ? RelaxedLoad(owner->traceFlags) : 0;
    if (flags & kTraceFlagTracing)
        if (TraceVIRunStopFn stop = gTraceVIRunStop.load())
            stop(element);
    if (flags & kTraceFlagProfiling)
        if (ProfileSwitchVIFn profile = gProfileSwitchVI.load())
            profile(element, nullptr);
}
