// Folder primitives: make, list, move, copy and delete folders and files.
//
// Recursive deletes, tree copies and moves never follow a symbolic link: a
// link is deleted itself, and a copy refuses a source that is or holds one
// (53), for what it points to may lie anywhere. A folder moved by copying
// loses its source only once the whole copy has succeeded.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/dstm/DSTM.h"

inline constexpr MgErr kFPFolderNotEmptyErr = 6;
inline constexpr MgErr kFPArchiveListErr = 13;

extern "C" {

MgErr FPNewFolder(Path_t** path, LStrHandle group, uint16_t const* mode);
MgErr FPCreateFolder(Path_t** path);
MgErr FPListFolder(Path_t** path, LStrHandle pattern, DSTM const* typeMap, int32_t typeIndex,
                   LStrArrayHandle* fileNames, LStrArrayHandle* folderNames);
MgErr FPMove(Path_t** from, Path_t** to, Path_t** out, int32_t replace);
MgErr FPCopy(Path_t** from, Path_t** to, Path_t** out, int32_t replace);
MgErr FPDelete(Path_t** path);
MgErr FPDeleteWithContents(Path_t** path, int32_t recursive);

}  // extern "C"
