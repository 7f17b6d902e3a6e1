/*
 * Routes run, switch and exit events of elements to procedures that the trace and profiling layers
 * install in hook slots. Which events go out depends on the trace flags of an execution context,
 * either passed in or reached through the element's owner; without a context the flags count as 0.
 * The profiler's global state is separate from those flags, so a context still flagged after
 * profiling went off is cleaned up at its next switch, or by a direct call to
 * EndContextProfilingWhenOff.
 */
#include "exec/sched/ElementTracing.h"

#include <atomic>

#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecPosting.h"
#include "manager/app/EventQueue.h"

namespace {

HookSlot<TraceVIRunStartFn> gTraceVIRunStart{"exec.SetTraceVIRunStart"};
HookSlot<TraceVIRunStopFn> gTraceVIRunStop{"exec.SetTraceVIRunStop"};
HookSlot<TraceVISubrExitFn> gTraceVISubrExit{"exec.SetTraceVISubrExit"};
HookSlot<ProfileSwitchVIFn> gProfileSwitchVI{"exec.SetProfileSwitchVI"};
HookSlot<ProfileVIExitFn> gProfileVIExit{"exec.SetProfileVIExit"};

std::atomic<int32_t> gVITracingEnabled{0};

uint32_t FlagsOf(ExecContext const* context) {
    return context ? RelaxedLoad(context->traceFlags) : 0;
}

uint32_t OwnerFlags(QElement const* element) {
    return element ? FlagsOf(RelaxedLoad(element->owner)) : 0;
}

void TraceStart(QElement* element) {
    // The slot is loaded once into a local, so the pointer tested is the one called even if the
    // hook is replaced meanwhile.
    if (TraceVIRunStartFn start = gTraceVIRunStart.load())
        start(element);
}

void TraceStop(QElement* element) {
    if (TraceVIRunStopFn stop = gTraceVIRunStop.load())
        stop(element);
}

void Profile(QElement* from, QElement* to) {
    if (ProfileSwitchVIFn profile = gProfileSwitchVI.load())
        profile(from, to);
}

}  // namespace

VIProfileRecord gVIProfile;

void SetTraceVIRunStart(TraceVIRunStartFn fn) {
    gTraceVIRunStart.store(fn);
}

void SetTraceVIRunStop(TraceVIRunStopFn fn) {
    gTraceVIRunStop.store(fn);
}

void SetTraceVISubrExit(TraceVISubrExitFn fn) {
    gTraceVISubrExit.store(fn);
}

void SetProfileSwitchVI(ProfileSwitchVIFn fn) {
    gProfileSwitchVI.store(fn);
}

void SetProfileVIExit(ProfileVIExitFn fn) {
    gProfileVIExit.store(fn);
}

int32_t VIProfileState() {
    return gVIProfile.state.load(std::memory_order_relaxed);
}

void SetVIProfileState(int32_t state) {
    gVIProfile.state.store(state, std::memory_order_relaxed);
}

int32_t VITracingEnabled() {
    return gVITracingEnabled.load(std::memory_order_relaxed);
}

void SetVITracingEnabled(int32_t on) {
    // Any nonzero value is stored as 1, unlike the profile state, which is stored as given.
    gVITracingEnabled.store(on ? 1 : 0, std::memory_order_relaxed);
}

void StopElementTracing(QElement* element) {
    uint32_t const flags = OwnerFlags(element);
    if (flags & kTraceFlagTracing)
        TraceStop(element);
    if (flags & kTraceFlagProfiling)
        Profile(element, nullptr);
}

void StartElementTracing(QElement* element) {
    uint32_t const flags = OwnerFlags(element);
    if (flags & kTraceFlagTracing)
        TraceStart(element);
    if (flags & kTraceFlagProfiling)
        Profile(nullptr, element);
}

void SwitchElementTracing(ExecContext* context, QElement* from, QElement* to) {
    uint32_t const flags = FlagsOf(context);
    if (flags & kTraceFlagTracing) {
        // The stop event goes out before the start event, so the two runs do not overlap in the
        // trace.
        if (from)
            TraceStop(from);
        if (to)
            TraceStart(to);
    }
    if (flags & kTraceFlagProfiling) {
        if (VIProfileState() == 0) {
            // Closes the charge of the old element without opening one for the new, and only then
            // drops the flag.
            Profile(from, nullptr);
            EndContextProfilingWhenOff(context);
        } else {
            Profile(from, to);
        }
    }
}

void ExitElementTracing(ExecContext* context, QElement* element) {
    uint32_t const flags = FlagsOf(context);
    // The profiler's hook receives the data space, so an element without one is skipped here; the
    // trace hook below gets the element as it is.
    if ((flags & kTraceFlagProfiling) && element && element->ds)
        if (ProfileVIExitFn exit = gProfileVIExit.load())
            exit(element->ds);
    if (flags & kTraceFlagTracing)
        if (TraceVISubrExitFn exit = gTraceVISubrExit.load())
            exit(element);
}

bool EndContextProfilingWhenOff(ExecContext* context) {
    // The flag is tested first and cleared below, so a repeated call for the same context returns
    // false and sends no second announcement.
    if (!context || !(FlagsOf(context) & kTraceFlagProfiling) || VIProfileState() != 0)
        return false;
    RelaxedStore(context->traceFlags, RelaxedLoad(context->traceFlags) & ~kTraceFlagProfiling);
    AnnounceProfilingEnd();
    return true;
}

void AnnounceProfilingEnd() {
    ExecPostZBMessage(static_cast<int32_t>(wAPPWIND), kProfilingEndedMessage, 0, 0, 0, 0, 0, 1, 0, 1);
}
