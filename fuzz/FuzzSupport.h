// Helpers shared by the fuzz targets.
#pragma once

#include <cstdlib>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformEventLog.h"

// A broken promise of the code under test ends the run, so the fuzzer keeps the input.
inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Diagnostics are expected on bad input; only a fatal report ends the run.
inline void QuietReports(char const*, int, char const*, _DebugOutputLevel level, char const*) {
    if (level >= kDAbort)
        std::abort();
}

// The first time: brings up the memory zone and installs the quiet report handler.
inline void EnsureZoneAndQuietReports() {
    if (!MemManagerIsInitialized()) {
        MemManagerInit(nullptr);
        SetDebugStreamHandler(QuietReports);
    }
}

// The interrupt routines that trace logs name: ids 1 and 2 in a process that
// registers them first, as the trace-log target and the seed generator do.
inline bool RegisterTraceInterruptRoutines() {
    return PlatformIsrCreate("isrTimer", 5) == 1 && PlatformIsrCreate("ethernetInterruptHandler", 40) == 2;
}
