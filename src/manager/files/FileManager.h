// The file manager: the engine's road to files, by absolute path.
//
// An open file is the platform layer's stream, passed as an opaque pointer; a null file is
// always refused with 1. Errors of the host are mapped with MapOSError. Seek modes: 1 from the
// start, 3 from the current position, any other value from the end.
#pragma once

#include <cstdint>

#include "manager/format/ZBExcept.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

typedef struct PlatformFile* File;

enum : int32_t {
    fStart = 1,    // seek from the start of the file
    fEnd = 2,      // seek from the end of the file
    fCurrent = 3   // seek from the current position
};

// Access modes of FMOpen.
enum : int32_t {
    openReadWrite = 0,
    openReadOnly = 1,
    openWriteOnly = 2,
    openWriteOnlyTruncate = 3  // an existing file, emptied
};

// Deny modes 0 to 2 are accepted and have no effect.
enum : int32_t { denyReadWrite = 0, denyWriteOnly = 1, denyNeither = 2 };

// Kinds that FExists returns.
enum : int32_t { kFNothing = 0, kFFile = 1, kFDirectory = 2 };

// Room of a file-system string, its terminator included.
inline constexpr int32_t kFileSystemStringSize = 1024;

extern "C" {

// The file-system string of an absolute path into a buffer of 1024 bytes. A drive-style first
// component of one upper-case letter is written in lower case ("C" is reached as /c); the path is
// not changed. The empty string is written on failure: 1 for a path that is not absolute or has
// a component holding "/" or a zero byte, or a name that is "." or ".."; 7 for a string longer
// than 1023 characters.
MgErr FPathToFileSystemCStr(Path_t** p, char* buf);

// 0 nothing there (or an unusable path), 1 a file, 2 a folder.
int32_t FExists(Path_t** p);
// Owners, groups and permissions are not applied on this system.
MgErr FSetAccessRights(Path_t** p, unsigned char const* owner, unsigned char const* group,
                       uint32_t* permissions);

MgErr FMOpen(File* fd, Path_t** p, int32_t access, int32_t deny);
// Creates a file open for reading and writing, with the permission bits less the process's mask
// and the group (a Pascal name; none when null or empty); 10 when it exists already. A file that
// cannot have them is removed: 1 for a group the system does not know.
MgErr FCreate(File* fd, Path_t** p, int32_t permissions, int32_t access, int32_t deny,
              unsigned char const* group);
// Creates a new file open for reading and writing that only its owner may use (mode 0600); 10
// when anything, a symbolic link included, is at the name already.
MgErr FCreatePrivate(File* fd, Path_t** p);
// As FCreate, replacing an existing file.
MgErr FCreateAlways(File* fd, Path_t** p, int32_t permissions, int32_t access, int32_t deny,
                    unsigned char const* group);
MgErr FMClose(File fd);

// Transfers give the count moved in *actual (when given) also with 4 (end of file) or 6.
MgErr FMRead(File fd, int32_t count, int32_t* actual, void* buf);
MgErr FMWrite(File fd, int32_t count, int32_t* actual, void const* buf);
MgErr FMWriteEOL(File fd);

// A target beyond the end gives 4 with the file at its end; before the start 4 at position 0.
MgErr FMSeek(File fd, int32_t offset, int32_t mode);
MgErr FMSeek64(File fd, int64_t offset, int32_t mode);
MgErr FMTell(File fd, int32_t* pos);
MgErr FMTell64(File fd, int64_t* pos);
MgErr FGetEOF(File fd, int32_t* size);
MgErr FGetEOF64(File fd, int64_t* size);
// Cuts or extends (with zero bytes) the file; a position beyond the new end moves to it.
MgErr FSetEOF(File fd, int32_t size);
MgErr FSetEOF64(File fd, int64_t size);
// Writes buffered data and asks the system to write it through to the device.
MgErr FFlush(File fd);
// No byte-range locking exists on this system.
MgErr FLockOrUnlockRange(File fd, int32_t mode, int32_t offset, int32_t count, Bool32 lock);
// The modification time in seconds since 1904 and whether the owner may not write the file;
// from the open file when given, else from the path. The date is held within 32 bits.
MgErr FGetModDate(Path_t** p, File fd, uint32_t* modDate, int32_t* readOnly);

}  // extern "C"

// The same with the whole signed 64-bit seconds since 1904.
MgErr FGetModSeconds(Path_t** p, File fd, int64_t* modSecs, int32_t* readOnly);
