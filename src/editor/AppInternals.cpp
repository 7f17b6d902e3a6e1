/*
 * Sets up the shell's debug flags, the application state and the internals words that other layers
 * read.
 */
#include "editor/AppInternals.h"

#include "editor/appres/VersionCheck.h"
#include "editor/base/AppState.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/ReportHandler.h"
#include "manager/report/MGConfigSettings.h"

ThMutex gErrorParseGuard = nullptr;
BaseCookieJar gZBAS_CJ;
uint32_t gPreviousVersion = 0;

void ReadDebugPreferences() {
    DbgInfoSettings& s = gDbgInfoSettings;
    s.m_dialogsOn = CfgGetBool("DWarnDialog", false);
    s.m_logWarnings = CfgGetBool("DWarnLogging", true);
    s.m_logDPrintfs = CfgGetBool("DPrintfLogging", false);
    s.m_repeatDialogs = CfgGetBool("DWarnDialogMultiples", false);
}

void InitAppInternals() {
    gState.word1 = 0;
    gState.word2 = 0;
    // Copied once, so the base settings must be in place before this call; a later change to them
    // does not reach gState.
    gState.baseSetting = gMGConfigSettings[0];
    gState.backgroundImportant = 0;
    intptr_t* internals = GetExecSystemTables().internals;
    // This word holds the address of gState, not a copy, so later changes to the record show
    // through it.
    RelaxedStore(internals[2], reinterpret_cast<intptr_t>(&gState));
    RelaxedStore(internals[3], intptr_t{0});
    RelaxedStore(internals[4], static_cast<intptr_t>(kZBEngineVersion));
    // CallInstrNesting reads this word, so the nesting starts at 0.
    RelaxedStore(internals[5], intptr_t{0});
    gPreviousVersion = kZBEngineVersion;
}

MgErr LoadStartupLibraries() {
    return mgNoErr;
}
