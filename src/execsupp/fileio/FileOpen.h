// Opening, creating and closing files through file refnums. A refnum opened
// for a running VI registers FPClose as its cleanup procedure, so the file
// is closed when the VI's data space is cleaned up; RTFPClose removes the
// registration before closing.
#pragma once

#include <cstdint>

#include "execsupp/fileio/FileRefNums.h"
#include "manager/report/LStr.h"
#include "typedesc/core/dstm/DSTM.h"

class DataSpace;

// Open modes.
enum : int16_t {
    kFPOpenExisting = 0,
    kFPReplaceExisting = 1,
    kFPCreateNew = 2,
    kFPOpenOrCreate = 3,
    kFPReplaceOrCreate = 4,
    kFPReplaceOrCreate2 = 5,
};

inline constexpr MgErr kFPIsAFolderErr = 1059;
inline constexpr MgErr kFPNotAbsolutePathErr = 1430;
inline constexpr MgErr kFPDuplicatePathErr = 10;

// The permissions a created file gets without the caller's: 0666, 0444,
// 0222 by access, and 0 for access 3 (write-only truncating). The file
// manager leaves them to the process umask.
int32_t FPDefaultPermissions(int32_t access);

// The close the primitives use; tests put a counting one in place (null
// restores the file manager's).
using FileCloseProc = MgErr (*)(File fd);
void SetFileCloseProcForTest(FileCloseProc proc);

extern "C" {

MgErr RTFPOpen(Path_t** path, int16_t openMode, int16_t access, int16_t deny, DSTM const* typeMap, int32_t typeIndex,
               uint32_t* refnum, int32_t convert, DataSpace* ds);
MgErr RTFPNewFile(Path_t** path, int16_t deny, LStrHandle group, int16_t const* permissions, DSTM const* typeMap,
                  int32_t typeIndex, uint32_t* refnum, int32_t replace, int16_t access);
MgErr FPOpenFilePrim(Path_t** path, int16_t openMode, int16_t access, uint32_t* refnum);
MgErr RTFPClose(uint32_t refnum);
// Closes the stream and disposes the refnum: the refnum is gone also when
// the close fails (its error is returned), for the stream is freed either way.
MgErr FPClose(uint32_t refnum);
MgErr FPDenyAccess(uint32_t refnum, int16_t deny);
MgErr FPFlush(uint32_t refnum);

}  // extern "C"
