// Making an empty VI-library archive: a resource file of type 'ZBAR' holding
// a directory without entries and the two empty palette-menu pairs.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// The size of a new archive's directory: the header and the room of one
// entry with an empty name.
inline constexpr uint32_t kNewADirSize = 60;

// Creates the archive file at the path (an existing file is replaced only
// when replace is nonzero). The name is not stored. 1 without a path; else
// the first error of creating, opening, adding and closing.
MgErr ArchiveCreate(Path_t** path, ConstPStr archiveName, int32_t replace);
