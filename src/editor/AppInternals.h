// What the start-up sets up for the shell itself: the debug-report flags,
// the application state and internals records, the guard of error-code
// file parsing, the asynchronous-socket jar and the start-up libraries.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"

// Guards the parsing of the error-code files; from InitApp to UnInitApp.
extern ThMutex gErrorParseGuard;
// The asynchronous-socket references; each cookie holds a socket pointer.
extern BaseCookieJar gZBAS_CJ;
// The version that type mutation converts from.
extern uint32_t gPreviousVersion;

// The four flags of the debug reports at 0, 0, 1, 0, then "DWarnDialog",
// "DWarnLogging", "DPrintfLogging" and "DWarnDialogMultiples" over them.
void ReadDebugPreferences();
// Clears the state record's flags, copies word 0 of the base layer's
// settings into it, points the internals record at it and gives the
// internals record and gPreviousVersion the engine's version word.
void InitAppInternals();

// The platform's libraries loaded at start-up: none here. 0.
MgErr LoadStartupLibraries();
