// Path primitives: paths split into and built from their names, a path's
// type, the path of a refnum, a few fixed folders, and date and time text.
// An output path that cannot be given becomes the not-a-path value.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

extern "C" {

MgErr FPStripPath(Path_t** path, Path_t** parent, LStrHandle* name);
MgErr FPPathType(Path_t** path, uint16_t* type);
// Relative when the flag is positive.
MgErr FPArrToPath(LStrArrayHandle names, int32_t relative, Path_t** out);
MgErr FArrToPath(LStrArrayHandle names, int32_t relative, Path_t** out);
MgErr FPPathToArr(Path_t** path, uint8_t* relative, LStrArrayHandle* names);
MgErr FPathToArr(Path_t** path, int32_t* relative, LStrArrayHandle* names);
// *path is made (not-a-path) when null.
MgErr FPRefnumToPath(uint32_t refnum, Path_t*** path);
MgErr FPVILib(Path_t** path);
MgErr FPTmpDir(Path_t** path);
MgErr FPDefaultFolder(Path_t** path);
MgErr FPVIPath(Path_t** viPath, Path_t** out);

// Seconds since 1904 as text, at most 127 characters; *text is made when
// null. Date styles (pinned to 0 to 2): "%m/%d/%y", "%A, %B %d, %Y",
// "%a, %b %d, %Y"; times "%I:%M:%S %p" or, without seconds, "%I:%M %p".
MgErr DateLStr(LStrHandle* text, uint32_t seconds, int32_t style);
MgErr TimeLStr(LStrHandle* text, uint32_t seconds, int32_t withSeconds);

}  // extern "C"
