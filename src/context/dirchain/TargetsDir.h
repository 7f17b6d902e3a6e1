// The Targets folder of the engine, found from the configuration at start-up,
// and the start and stop of the directory chains.
#pragma once

#include "manager/report/MgErr.h"

class CfgAccess;
struct Path_t;

enum : MgErr { kTargetsDirNotAPathErr = 1407 };

// The string list of the engine's resource file whose first item names the
// configuration key of the Targets folder, and the key without it.
inline constexpr int32_t kTargetsDirKeyList = 3063;
inline constexpr unsigned char kTargetsDirDefaultKey[] = "\x09" "ZBTargets";

// Finds the Targets folder: the configured path (a relative one inside the
// application's folder), else "Targets" in the application's folder. A
// missing folder is reported but is no error; a value that is not a path
// gives 1407. The folder stays as it was on an error.
MgErr InitTargetDir();
// The same, reading the configuration through the given access (none: 42).
MgErr InitTargetDirWithCfg(CfgAccess* cfg);
// Forgets the folder; 0.
MgErr UninitTargetDir();
// Copies the folder into the path (a null folder before InitTargetDir).
MgErr GetTargetsDir(Path_t** path);

// Called by the context hierarchy's start-up and shutdown.
MgErr InitDirChains();
MgErr UninitDirChains();
