// Opening an archive member as a resource file of its own (from memory, or
// through a temporary file when it is large), extracting it to a file or
// into a handle, and opening a path that may name a member.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

class RFReader;
struct RsrcFile_t;

extern "C" {

// Expands the member whose data resource bears the name into a new handle.
MgErr ArchiveExtractResourceHandle(RsrcFile_t* ref, ConstPStr name, UHandle* out);

}  // extern "C"

// With extractTo: extracts the member there and, with refOut, opens that file
// read-only. Without: opens the member read-only from memory or a temporary
// file. refOut is 0 on failure.
MgErr ArchiveOpenEntry(RsrcFile_t* ref, int32_t id, Path_t** extractTo, RsrcFile_t** refOut);
// The same by name; 7 when absent.
MgErr ArchiveOpenEntryResFile(RsrcFile_t* ref, ConstPStr name, Path_t** extractTo, RsrcFile_t** refOut);
MgErr ArchiveLoadEntry(RsrcFile_t* ref, int32_t id, RsrcFile_t** refOut);
MgErr ArchiveExtractEntryToFile(RsrcFile_t* ref, int32_t id, Path_t** to);

// Opens the resource file at the path (member id 0) or, when that fails, its
// parent read-only with the member of the path's last name (ref out the
// parent's refnum, member id that of the member). Each out is optional.
MgErr ROpenFileOrArchiveEntry(Path_t** path, int32_t mode, RsrcFile_t** refOut, RFReader* reader, int32_t* memberId,
                              uint32_t* modTime);
