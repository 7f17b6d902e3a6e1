// What the lower layers read the engine's own resource file through: their
// hooks, filled from the open "rtapp.rsc" and the built application's
// trailer, and the token keys of its string list 11400.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct Path_t;

// Installed by the start-up before anything reads them; the uninstall
// clears them at shutdown.
void InstallAppResServices();
void UninstallAppResServices();

// Step of the start-up: opens "rtapp.rsc" (and a bound start-up
// application's file) and checks its version. A file that does not open
// lets start-up go on unchecked: 0. A mismatch gives 1.
MgErr InitAppResources();
// Its two halves: the opening (false when "rtapp.rsc" is not open) and
// the version check.
bool OpenAppResources();
void UnInitAppResources();
// String index of the untitled names (list 301) into out; empty without
// the file or the string.
void AppResUntitledBaseName(int32_t index, PStr out);

// The Zembrol folder of the settings, else the application's folder.
MgErr ZembrolDir(Path_t** path);

// Entry token of string list 11400 into key: empty without the file, 1
// when the list has no such entry.
int32_t AppResTokenKey(int32_t token, PStr key);
