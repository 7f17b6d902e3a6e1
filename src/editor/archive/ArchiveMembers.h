// Members of a VI-library archive: looking them up, their information, and
// finding the member that a path names.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

inline constexpr uint32_t kZBSRType = 0x5A425352;  // 'ZBSR'
inline constexpr uint32_t kDefaultMaxVISizeForMemoryUncompress = 4194304;

extern "C" {

// 0 when the archive at the path has a member of the name, its file type in
// *type; 7 when it has none; else the error of opening the archive.
MgErr FileInArchive(Path_t** archivePath, ConstPStr name, uint32_t* type);

}  // extern "C"

// The entry's file type, member id (-1 first) and version word, each
// optional; 7 when the name is absent.
MgErr ArchiveGetEntryInfo(RsrcFile_t* ref, ConstPStr name, uint32_t* type, int32_t* id, uint32_t* version);
MgErr ArchiveGetEntryFlags(RsrcFile_t* ref, ConstPStr name, uint32_t* flags);
// File type, creator 'ZMBL', creation time and modification time.
MgErr ArchiveGetFileInfo(Path_t** archivePath, ConstPStr name, uint32_t info[4]);
MgErr ArchiveGetFileInfoByPath(Path_t** memberPath, uint32_t info[4]);
// FExists's kind; 1 also for a member of an archive that is the parent.
int32_t ArchiveAwareFExists(Path_t** path);
// Opens (or extracts to extractTo) the member that the path names; pair out
// becomes (-1, -1) on success. 7 when the parent cannot be opened as an
// archive for a reason other than memory.
MgErr ArchiveResolvePath(Path_t** path, Path_t** extractTo, RsrcFile_t** refOut, uint32_t* type, int16_t* pair);
// The version word of a VI's resource file.
MgErr GetResFileVIVersion(RsrcFile_t* ref, uint32_t* version);
bool FIsArchive(Path_t** path, MgErr* err);

// The memory threshold: read once from "maxVISizeForMemoryUncompress".
int32_t GetMaxVISizeForMemoryUncompress();
// The configured value as it reads now (negative and absent → the default).
int32_t ReadMaxVISizeForMemoryUncompress();

// The archive path and the member name of a member path; 2 without memory.
MgErr ArchiveSplitPath(Path_t** path, Path_t*** parent, unsigned char* name);

// A path made for one operation, destroyed with it.
struct OwnedPathHandle {
    Path_t** p = nullptr;
    OwnedPathHandle() = default;
    ~OwnedPathHandle() { FDestroyPath(&p); }
    OwnedPathHandle(OwnedPathHandle const&) = delete;
    OwnedPathHandle& operator=(OwnedPathHandle const&) = delete;
};
