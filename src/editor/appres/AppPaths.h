// The engine's folders and files in the settings record: the Zembrol
// folder and those below it, the default, data and temporary folders, the
// status file and the shared folder.
#pragma once

#include "manager/report/MgErr.h"

struct Path_t;

// Both records' paths, in their order. 0, the error of the data folder's
// special-folder lookup, or 7 when the temporary folder does not exist.
MgErr InitAppPaths();

// The key's path into *var (made when null) when it reads as a path, else
// a copy of the fallback; without one the reader's error.
MgErr GetPathPreference(unsigned char const* key, Path_t*** var, Path_t** fallback);
// The Zembrol folder: the defaults field (made when null) gets the
// application's folder, the settings field key "libdir" over it.
MgErr GetZembrolDir(Path_t*** settings, Path_t*** defaults);
// The current folder, "/" when there is none, into the path.
MgErr GetDefaultDirectory(Path_t** path);
// *var (made when null) becomes base + name; 1 for a missing argument.
MgErr MakeSubPath(Path_t*** var, Path_t** base, unsigned char const* name);
