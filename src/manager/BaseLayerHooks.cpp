#include "manager/BaseLayerHooks.h"

#include <cstdint>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/DumpLeakInfo.h"
#include "manager/diag/EventTracing.h"
#include "manager/format/PrintfEngine.h"
#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/OccurrenceManager.h"

void ReadCfgFlag(unsigned char const* key, std::atomic<bool>* flag) {
    *flag = CfgGetBool(key, flag->load());
}

void InstallBaseLayerHooks() {
    SetAllocTrackerFormatter(CStrPrintfv);
    SetLeakReportProc(DumpLeakInfo);
    MemSetUserEventLog([](int32_t number) { EventLoggingLogUserEvent(number, 0); });
    OccSetCfgFlagReader(ReadCfgFlag);
}
