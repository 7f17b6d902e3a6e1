// Helpers shared by the fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diagram/nodes/AutomationNodes.h"
#include "dotnet/DNTypeDescServices.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "platform/PlatformEventLog.h"
#include "server/base/ZBObjClassTable.h"
#include "typedesc/TypeDescFamilies.h"

// A broken promise of the code under test ends the run, so the fuzzer keeps the
// input; the check that failed is named.
inline void Check(bool ok, char const* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (ok)
        return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

// Diagnostics are expected on bad input; only a fatal report ends the run.
inline void QuietReports(char const*, int, char const*, _DebugOutputLevel level, char const*) {
    if (level >= kDAbort)
        std::abort();
}

// The bytes of the handle, which is disposed of; none for a null handle.
inline std::vector<uint8_t> TakeHandleBytes(UHandle h) {
    std::vector<uint8_t> out;
    if (h) {
        out.assign(*h, *h + DSGetHandleSize(h));
        DSDisposeHandle(h);
    }
    return out;
}

// The first time: brings up the memory zone and installs the quiet report handler.
inline void EnsureZoneAndQuietReports() {
    if (!MemManagerIsInitialized()) {
        MemManagerInit(nullptr);
        SetDebugStreamHandler(QuietReports);
    }
}

// Makes the fuzzing thread the start-up (user-interface) thread: the link
// graph is used on no other.
inline void EnsureUserInterfaceThread() {
    ThInit();
    if (!ThIsStartUpThread())
        ThInitStartUpThread();
}

// The class table and the class relations that object references ask, the
// .NET names and the automation comparison, as the engine installs them.
inline void InstallObjectClassServices() {
    InstallZBObjClassServices();
    InstallRIDoClassServices();
    InstallDotNetTDServices();
    InstallAutoRIDoServices();
}

// The start of the descriptor targets: the memory zone, quiet reports, the
// descriptor families and the object classes; nonzero when the zone does
// not come up.
inline int StartTypeDescTarget() {
    EnsureZoneAndQuietReports();
    RegisterTypeDescFamilies();
    InstallObjectClassServices();
    return MemManagerIsInitialized() ? 0 : 1;
}

// The interrupt routines that trace logs name: ids 1 and 2 in a process that
// registers them first, as the trace-log target and the seed generator do.
inline bool RegisterTraceInterruptRoutines() {
    return PlatformIsrCreate("isrTimer", 5) == 1 && PlatformIsrCreate("ethernetInterruptHandler", 40) == 2;
}
