// Whole files and folders: information records, access rights, folder listings, creating,
// moving, copying and removing, and volumes. Paths must be absolute (else 1); host failures
// are mapped with MapOSError.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

inline constexpr uint32_t kFUnknownType = 0x3F3F3F3F;  // "????"
inline constexpr uint32_t kFEngineCreator = 0x5A4D4252;  // "ZMBR"

// Filled by FGetInfoEx. Dates are seconds since 1904-01-01.
struct FileInfo64 {
    uint32_t type;         // the code of the name's resource-file extension, else "????"
    uint32_t creator;      // "ZMBR" for a name with a resource-file extension, else "????"
    uint32_t permissions;  // rwxrwxrwx bits
    int64_t size;          // bytes; for a folder the number of entries it lists
    int64_t rfSize;        // not set by the query
    uint32_t cdate;        // the modification time: no creation time is kept
    uint32_t mdate;
    int32_t folder;        // 1 for a folder
    int32_t isInvisible;   // always 0
    int16_t location[2];   // always 0, 0
    unsigned char owner[256];  // Pascal strings: always "user" and "group"
    unsigned char group[256];
};

// The same with 32-bit sizes, for the exported FGetInfo and FSetInfo.
struct FileInfo {
    uint32_t type;
    uint32_t creator;
    uint32_t permissions;
    int32_t size;
    int32_t rfSize;
    uint32_t cdate;
    uint32_t mdate;
    int32_t folder;
    int32_t isInvisible;
    int16_t location[2];
    unsigned char owner[256];
    unsigned char group[256];
};

// One entry of a listing, in the order of the names.
struct FDirEntryRec {
    uint32_t flags;
    uint32_t type;
};

enum : uint32_t {
    kFIsFile = 0x1,    // not a folder
    kFHasType = 0x2,   // the type field holds a file type
    kFIsHidden = 0x8,  // the name begins with "."
    kFNoInfo = 0x20    // the entry could not be examined
};

// Listing option: the resource manager is asked for a file's type before its name.
inline constexpr int32_t kFListResFileTypes = 0x1;

// The resource manager's reading of a resource file's header for listings with
// kFListResFileTypes (RGetResFileType): nonzero when it answered. Until one is installed (or
// with null) only the names' resource-file extensions give types.
typedef int32_t (*FTypeFromResFileProc)(Path_t** p, uint32_t* type);
void FSetResFileTypeSource(FTypeFromResFileProc fromResFile);

extern "C" {

// 1 when the path's text names something that exists and is not a regular file.
int32_t FExistsNotRegular(Path_t** p);

MgErr FGetInfoEx(Path_t** p, FileInfo64* info, uint32_t mask);
MgErr FGetInfo(Path_t** p, FileInfo* info);
// Owner, group and permissions go to FSetAccessRights; both times become the modification date.
MgErr FSetInfo(Path_t** p, FileInfo* info);
MgErr FSetInfo64(Path_t** p, FileInfo64* info);
MgErr FGetAccessRights(Path_t** p, unsigned char* owner, unsigned char* group, uint32_t* permissions);
uint32_t FGetDefPerm(uint32_t perm);
// An empty long string in h (a new handle when h is null); null when memory fails.
LStrHandle FGetDefGroup(LStrHandle h);
// No shortcuts exist here: 0 for a folder or a failed query, 53 for a file; *isShortcut is 0.
MgErr FIsShortcut(Path_t** p, int32_t* isShortcut);
// The path of the same file with every link and up-level name resolved, into *resolved
// (allocated when it holds null); 7 when nothing is there.
MgErr FGetCanonicalPath(Path_t** p, Path_t*** resolved);

// Lists a folder into names, an existing handle of an int32 count and the names as Pascal
// strings, and into entries (may be null), a handle of one FDirEntryRec per name. Names are
// sorted ignoring case. A pattern (a Pascal string: "*" any run, "?" one character, "\" makes
// the next character literal, case ignored) keeps only the names it fits. dir is not changed.
MgErr FListDir(Path_t** dir, UHandle names, UHandle entries);
MgErr FListDirEx(Path_t** dir, UHandle names, UHandle entries, int32_t options);
MgErr FListDirFiltered(Path_t** dir, UHandle names, UHandle entries, int32_t options, unsigned char const* pattern);

// The permissions are not applied.
MgErr FNewDir(Path_t** p, int32_t permissions);
// 0 when the folder is there, 42 when a file is in the way; creates missing parents.
MgErr FNewDirWithParents(Path_t** p);

// 10 when the destination exists; a rename, else a copy and the removal of the source.
MgErr FMove(Path_t** from, Path_t** to);
// A copy over the destination, then the removal of the source.
MgErr FMoveReplace(Path_t** from, Path_t** to);
// 10 when the destination exists; a destination that cannot be completed is deleted.
MgErr FCopy(Path_t** from, Path_t** to);
// The destination is created or replaced.
MgErr FCopyOver(Path_t** from, Path_t** to);
// A folder must be empty; a file that cannot be opened for appending gives 8 and stays. A
// symbolic link is removed itself, whatever it points to.
MgErr FRemove(Path_t** p);
// 1 when the path's last name is a symbolic link (which need not point anywhere).
Bool32 FIsLink(Path_t** p);
// Renames without copying; 10 when anything is at the destination.
MgErr FRename(Path_t** from, Path_t** to);

// The shortest leading part of p, at least one name, on the same file system, into *vol
// (allocated when it holds null).
MgErr FMGetVolPath(Path_t** p, Path_t*** vol);
// Total, used and free bytes of p's volume, each at most 0xFFFFFFFF; p becomes its volume's path.
MgErr FGetVolInfo(Path_t** p, uint32_t* sizes);
MgErr FMGetVolInfo(Path_t** p, double* freeBytes, double* totalBytes);

}  // extern "C"
