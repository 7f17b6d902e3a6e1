// Removing and renaming the members of an archive open for writing and
// changing the flags of their entries.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

// The mode in which archives would be opened for writing; the cache refuses
// it here (53).
inline constexpr int32_t kArchiveWriteMode = 0;

// The entry's flags become (flags | set) & ~clear; 7 when absent.
MgErr ArchiveSetEntryFlags(RsrcFile_t* ref, ConstPStr name, uint32_t set, uint32_t clear);
// Renames the member in the open archive: 7 when the old name is absent, 10
// when another member has the new name. A VI or custom control needs its
// palette record renamed, which this system cannot do: 53, nothing changed.
MgErr ArchiveRenameEntry(RsrcFile_t* ref, ConstPStr oldName, ConstPStr newName);
// Renames the member that the old path names to the new path's last name,
// opening the archive through the cache for writing.
MgErr ArchiveRenameMember(Path_t** oldPath, Path_t** newPath);

extern "C" {

// 15 when the name is absent. Removing a member's palette record is not
// supported here: 53, nothing changed.
MgErr ArchiveRemoveFile(RsrcFile_t* ref, ConstPStr name);

}  // extern "C"
