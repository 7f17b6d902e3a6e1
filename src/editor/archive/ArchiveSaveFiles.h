// Files written for archives: a handle's bytes into a new file, and a freshly
// written temporary file put in the place of its destination.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kMoveTriesAttended = 1;
inline constexpr int32_t kMoveTriesUnattended = 10;
inline constexpr uint32_t kMoveRetryPauseMs = 1000;

// The pause between tries.
using ArchivePause = void (*)(uint32_t ms);

// Creates the file (replacing an old one) with the handle's bytes.
MgErr WriteHandleToFile(Path_t** path, UHandle h);
// Puts the temporary file in the destination's place: written over it in
// place when saving back into original files and the destination exists,
// else moved there after the destination is removed, tried up to ten times
// a second apart when unattended, the thread sleeping between tries. The
// last try's error.
MgErr MoveTmpFileToDestCore(Path_t** tmpPath, Path_t** destPath);
// The same with the pause given.
MgErr MoveTmpFileToDestPausing(Path_t** tmpPath, Path_t** destPath, ArchivePause pause);
