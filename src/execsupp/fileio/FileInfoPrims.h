// File information primitives: kind, size and time of files and folders,
// their type and creator, and volume sizes. Every output given is cleared
// when the primitive fails.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/time/TimeManager.h"

inline constexpr MgErr kFPTypeCreatorNotSettableErr = 12;

extern "C" {

MgErr FPInfo(Path_t** path, uint8_t* isFolder, int64_t* size, ATime128* modTime, Path_t*** canonical,
             uint8_t* isShortcut);
MgErr FPFileOrFolderInfo(Path_t** path, uint8_t* isFolder, uint32_t* size, ATime128* modTime);
MgErr FPTypeAndCreator(Path_t** path, LStrHandle type, LStrHandle creator, LStrHandle* outType,
                       LStrHandle* outCreator);
MgErr FPGetOrSetTypeAndCreator(Path_t** path, LStrHandle type, LStrHandle creator, LStrHandle* outType,
                               LStrHandle* outCreator);
MgErr FPGetVolumeInfo(Path_t** path, Path_t** volume, uint64_t* total, uint64_t* used, uint64_t* freeBytes);
MgErr FPVolumeInfo(Path_t** path, double* total, double* used, double* freeBytes);

}  // extern "C"
