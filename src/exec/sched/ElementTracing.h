// The tracing and profiling of elements as they start, switch and leave a
// thread: the trace tool's run events and the profiler's charging. Both
// layers sit above this one and install their procedures and their state
// (whether VIs are profiled or traced at all) at start-up; without them
// nothing is recorded.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

// Bits of a context's trace flags.
inline constexpr uint32_t kTraceFlagProfiling = 0x1;
inline constexpr uint32_t kTraceFlagTracing = 0x2;

// The internal message that tells the user-interface thread that profiling ended.
inline constexpr int32_t kProfilingEndedMessage = 29;

using TraceVIRunStartFn = void (*)(QElement* element);
using TraceVIRunStopFn = void (*)(QElement* element);
using TraceVISubrExitFn = void (*)(QElement* element);
using ProfileSwitchVIFn = void (*)(QElement* from, QElement* to);
using ProfileVIExitFn = void (*)(DSHeader* ds);

void SetTraceVIRunStart(TraceVIRunStartFn fn);
void SetTraceVIRunStop(TraceVIRunStopFn fn);
void SetTraceVISubrExit(TraceVISubrExitFn fn);
void SetProfileSwitchVI(ProfileSwitchVIFn fn);
void SetProfileVIExit(ProfileVIExitFn fn);

// The profiler's state record: word 0 the state (1 while profiling is on),
// byte 4 memory profiling, the word at 16 written first into every snapshot,
// the word at 20 the time of the last snapshot in seconds.
struct VIProfileRecord {
    std::atomic<int32_t> state{0};
    uint8_t memory = 0;
    uint8_t reserved5[3] = {};
    int32_t word8 = 1;
    int32_t word12 = 1;
    uint32_t reserved16 = 0;
    uint32_t snapshotTime = 0;
    uint32_t reserved24[3] = {};
};
static_assert(sizeof(VIProfileRecord) == 36);
extern VIProfileRecord gVIProfile;

// gVIProfile's state and gVITracingEnabled; both 0 until their owners set them.
int32_t VIProfileState();
void SetVIProfileState(int32_t state);
int32_t VITracingEnabled();
void SetVITracingEnabled(int32_t on);

// When the element's context traces: the stop event; when it profiles: the
// switch from the element to none.
void StopElementTracing(QElement* element);
// When the element's context traces: the start event; when it profiles: the
// switch from none to the element.
void StartElementTracing(QElement* element);
// The move of the context's tracing and profiling from one element to the
// next (either may be null); profiling ends instead when the profiler's
// state became 0.
void SwitchElementTracing(ExecContext* context, QElement* from, QElement* to);
// The end of a callee's run: the trace tool's exit event for the element
// and the profiler's close of its data space's run, as the context's flags say.
void ExitElementTracing(ExecContext* context, QElement* element);
// Clears the context's profiling flag when the profiler's state is 0, and
// then announces the end of profiling; true when it did.
bool EndContextProfilingWhenOff(ExecContext* context);
// Internal message 29 to the user-interface thread.
void AnnounceProfilingEnd();
