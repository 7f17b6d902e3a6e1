#include "manager/BaseLayerHooks.h"

#include "manager/diag/DumpLeakInfo.h"
#include "manager/diag/EventTracing.h"
#include "manager/format/PrintfEngine.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"

void InstallBaseLayerHooks() {
    SetAllocTrackerFormatter(CStrPrintfv);
    SetLeakReportProc(DumpLeakInfo);
    MemSetUserEventLog([](int32_t number) { EventLoggingLogUserEvent(number, 0); });
}
