// The end of an element's tracing and profiling when it leaves its thread:
// the trace tool's stop event and the profiler's switch to no element. Both
// layers sit above this one and install their procedures at start-up;
// without them nothing is recorded.
#pragma once

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

// Bits of a context's trace flags.
inline constexpr uint32_t kTraceFlagProfiling = 0x1;
inline constexpr uint32_t kTraceFlagTracing = 0x2;

using TraceVIRunStopFn = void (*)(QElement* element);
using ProfileSwitchVIFn = void (*)(QElement* from, QElement* to);

void SetTraceVIRunStop(TraceVIRunStopFn fn);
void SetProfileSwitchVI(ProfileSwitchVIFn fn);

// When the element's context traces: the stop event; when it profiles: the
// switch from the element to none.
void StopElementTracing(QElement* element);
