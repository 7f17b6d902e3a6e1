// Special folders and resource-file extensions: the target's fixed folders,
// folders named by configuration keys, the four-character file types that
// resource-file extensions stand for, and the file manager's start and stop.
//
// An extension table, as stored in its resource (big-endian): int32 count n,
// then n entries of 12 bytes: int32 (not used), uint32 file type, and the
// extension without its dot, 1 to 3 characters, zero-terminated.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct Path_t;

inline constexpr char kSystemDirText[] = "/c/ql-rt/system";
inline constexpr char kTempDirText[] = "/c/tmp";
inline constexpr uint32_t kSharedLibType = 0x73686C62;  // 'shlb'

// GetStartupAppPath: the text FAppCStr answers. Without it: the application
// record's file.
extern HookSlot<MgErr (*)(char* buf, int32_t size)> gStartupAppPathHook;

extern "C" {

// Each writes a path into the existing handle p.
MgErr FSystemDirPath(Path_t** p);
// The system folder, with "resource" appended when the application is not a
// run-time one.
MgErr FResDir(Path_t** p);
MgErr FTempDirPath(Path_t** p);
// The application file's path text into buf, cut to size; 1 for no room.
MgErr FAppCStr(char* buf, int32_t size);
// As FAppCStr, always the application record's file.
MgErr FDefaultAppCStr(char* buf, int32_t size);
MgErr FAppFilePath(Path_t** p);
// The application's folder.
MgErr FAppPath(Path_t** p);
// The current folder into the variable (a new handle when it holds null); 7
// when it cannot be had.
MgErr FCurrentDirPath(Path_t*** var);
// 0 for a folder, 7 for nothing there, 1 for a file.
MgErr FDirExistsErr(Path_t** p);
// The folder named by the key (a path value), else a copy of the fallback;
// without a fallback the variable stays null and the error is returned.
MgErr FCfgDirPath(unsigned char const* key, Path_t*** var, Path_t** fallback);
// No operating-system folders are known on this target: 7, p unchanged.
MgErr FGetOSFolderPath(int32_t folder, Path_t** p);

// Hands the two tables to the file manager, which owns them from then on
// (either may be null).
void SetRezExtensions(UHandle mainTable, UHandle platformTable);
// The type an extension of len characters stands for, or 0.
uint32_t RezExtToType(char const* ext, int32_t len);
// The type of a name's resource-file extension, or 0.
uint32_t PStrHasRezExt(unsigned char const* name);
uint32_t HasRezExt(Path_t** p);
// Removes the extension (any one when type is 0, else only one of the type);
// the number of characters removed.
int32_t PStrStripRezExt(unsigned char* name, uint32_t type);
// Appends "." and the type's extension: 0; 15 when no table has the type; 1
// when the name would pass 255 characters.
MgErr PStrAppendRezExt(unsigned char* name, uint32_t type);

MgErr FileManagerInit(void);
void FileManagerUninit(void);

}  // extern "C"
