// What the diagnostics take from the application and from services of the engine that are
// not part of it yet: the application's identity, the date texts, the operating system's
// version text and the headless alert. Each is one function that the arrival of its module
// connects.
#pragma once

#include <cstdint>

#include "manager/MgErr.h"
#include "manager/pathmgr.h"

// The application as the application interface describes it (GetAppFileName, GetAppVersStr,
// GetAppModDateString, GetIsRunTime). Set once by the start-up, before other threads run; until
// then the engine's own launcher, version 8.2, a run-time system.
struct DbgAppIdentity {
    char fileName[1024];
    char versionText[64];
    char modDateText[64];
    int32_t isRunTime;
};

void DbgSetAppIdentity(char const* fileName, char const* versionText, char const* modDateText, int32_t isRunTime);
DbgAppIdentity const& DbgGetAppIdentity();

// The folder of the application file (FAppPath) into the existing handle p.
MgErr DbgAppFolderPath(Path_t** p);

// The current local date and time, "03/07/09 02:05:09 PM", and the same with milliseconds,
// "03/07/09 02:05:09.123 PM"; cut to the buffer.
void DbgDateTimeText(char* buf, int32_t size);
void DbgTimeStampText(char* buf, int32_t size);

// The name and version of the operating system the engine is written against.
char const* DbgOSNameText();
char const* DbgOSVersionText();

// The headless alert: prints "Error Message =" and the text to the console.
void DbgAlert(char const* text);
