#include "editor/AppInternals.h"

#include "editor/appres/VersionCheck.h"
#include "editor/base/AppState.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/ReportHandler.h"

ThMutex gErrorParseGuard = nullptr;
BaseCookieJar gZBAS_CJ;
uint32_t gPreviousVersion = 0;

namespace {

// The Boolean key over *flag; an absent key leaves it.
void ReadBoolOver(unsigned char const* key, int32_t* flag) {
    int32_t on = *flag;
    if (CfgGetDefault(kCfgBoolean, key, &on) == mgNoErr)
        *flag = on != 0;
}

}  // namespace

void ReadDebugPreferences() {
    DbgInfoSettings& s = gDbgInfoSettings;
    s.m_dialogsOn = 0;
    s.m_repeatDialogs = 0;
    s.m_logWarnings = 1;
    s.m_logDPrintfs = 0;
    ReadBoolOver(reinterpret_cast<unsigned char const*>("\013DWarnDialog"), &s.m_dialogsOn);
    ReadBoolOver(reinterpret_cast<unsigned char const*>("\014DWarnLogging"), &s.m_logWarnings);
    ReadBoolOver(reinterpret_cast<unsigned char const*>("\016DPrintfLogging"), &s.m_logDPrintfs);
    ReadBoolOver(reinterpret_cast<unsigned char const*>("\024DWarnDialogMultiples"), &s.m_repeatDialogs);
}

void InitAppInternals() {
    gState.word1 = 0;
    gState.word2 = 0;
    gState.backgroundImportant = 0;
    intptr_t* internals = GetExecSystemTables().internals;
    RelaxedStore(internals[2], reinterpret_cast<intptr_t>(&gState));
    RelaxedStore(internals[3], intptr_t{0});
    RelaxedStore(internals[4], static_cast<intptr_t>(kEngineVersionWord));
    RelaxedStore(internals[5], intptr_t{0});
    gPreviousVersion = kEngineVersionWord;
}

MgErr LoadStartupLibraries() {
    return mgNoErr;
}
