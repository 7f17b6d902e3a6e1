// One VI or control of the start-up folder walk, loaded at its path.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class ZBContext;

// The reports of the start-up folder walk.
inline constexpr char kRTCompileFolderModule[] = "server/rtcompilefolder";

// Loads the entry of that name and file type at path, unless a VI of its
// name from elsewhere is in memory ("Could not load (") or its file cannot
// be located ("CompileFolder: skipping "). 0, or 7 when the load failed.
MgErr LoadFolderEntry(Path_t** path, unsigned char const* name, uint32_t fileType, ZBContext* context,
                      int32_t archiveState);
