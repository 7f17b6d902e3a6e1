// The engine's special folders: the folder functions that pseudo paths and
// the loader name, the numbered folders of FGetSpecialDir, unique names in
// the temporary folder and the localised dialog VIs. Every path is a target
// path ("/c/..."); the platform layer maps it under the host root.
//
// A folder function fills the existing path p; a chain, when given and
// holding a library folder, stands in for the application folder. On an
// error p becomes not-a-path.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DirChain;
struct Path_t;

using FolderProc = MgErr (*)(Path_t** p, DirChain const* chain);

MgErr FLibDir(Path_t** p, DirChain const* chain);
MgErr FVILibDir(Path_t** p, DirChain const* chain);
MgErr FUserLibDir(Path_t** p, DirChain const* chain);
MgErr FInstrLibDir(Path_t** p, DirChain const* chain);
MgErr FMenusDir(Path_t** p, DirChain const* chain);
MgErr FHelpDir(Path_t** p, DirChain const* chain);
// The folder of the top-level VI of the load under way; not-a-path and 0
// when none runs.
MgErr FTopVIDir(Path_t** p, DirChain const* chain);
// "Zembrol Data" under "/c/ql-rt" unless configured.
MgErr FDefaultDataLocDir(Path_t** p, DirChain const* chain);
// "/c/tmp" unless configured.
MgErr FTempDir(Path_t** p);

extern "C" {

// The numbered folder into path: 1 (reported) for a selector without one,
// 53 for 9, 10 and 22.
MgErr FGetSpecialDir(int32_t selector, Path_t** path);

}  // extern "C"

// The name that format (printf style, one long) makes of the process's unique
// id, in the temporary folder: into path, or a new path when path is null.
// Null on failure (a given path then becomes not-a-path).
Path_t** FMakeUniqueTempPath(char const* format, Path_t** path);

// The dialog archive "rvidialogs.rsc" of the language folder with the first
// of "<code>_rtd_" name, "rtd_" name and "en_rtd_" name that is one of its
// members appended: 7 when the archive is missing, else the archive's answer
// when none is a member (p then not-a-path).
MgErr FFindDialogVI(Path_t** p, unsigned char const* name);
