// The VI trace tool: run events of VIs and records of their data spaces in
// the event-trace log. The kernel and the code procedures reach it through
// the hooks it installs (InstallTraceToolHooks).
#pragma once

#include <cstdint>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// User events of the trace tool.
enum : int32_t {
    kTraceLoggingOffEvent = 3,
    kTraceSubrExitEvent = 256,
    kTraceStopOtherRunsEvent = 257,
    kTraceStopEvent = 258,
    kTraceStartOtherRunsEvent = 259,
    kTraceStartEvent = 260,
    kTraceDisposedRecordEvent = 262,
    kTraceAllRecordsEvent = 264
};

extern "C" {

void TraceToolEnableLogging(int32_t on, int32_t level, int32_t mask);
int32_t TraceToolEnableDetailedLogging(int32_t on, int32_t level, int32_t mask);
void TraceToolConfigure(int32_t enableVITracing, int32_t threadTracing, int32_t* bufferSize);

}  // extern "C"

void TraceToolInit();
void TraceToolUninit();

void TraceVIRunStart(QElement* element);
void TraceVIRunStop(QElement* element);
void TraceVISubrExit(QElement* element);
void TraceToolAddDataSpaceImpl(DSHeader* ds);
void TraceToolRemoveDataSpaceImpl(DSHeader* ds);

// The record of a data space, big-endian: id, the two priority bytes, the
// execution system, the caller-holds byte, the name in reversed groups of
// four, and the ids of the callees' data spaces.
std::vector<uint8_t> TraceDataSpaceRecord(DSHeader const* ds);

// Installs the run events and the data-space list into the hooks below.
void InstallTraceToolHooks();
