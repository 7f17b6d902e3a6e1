// File refnums: cookies of one process-wide jar whose records hold an open
// stream of the file manager, the path it was opened through and the little
// state the file primitives keep per open file.
//
// Each record has its own lock, held while a primitive uses the stream
// (FileRefNumUse), so that two VIs using one refnum, or a reopen under
// other deny modes, never see a half-changed record. A record disposed
// while in use dies at once (its cookie is gone) and is freed by its last
// user.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/threads/CookieJar.h"

struct FileRefNumInfo {
    Path_t** path;            // the refnum's own copy
    File descriptor;          // null once closed
    int32_t recordIndex;      // datalogs: the record the next transfer addresses
    uint32_t datalogVersion;  // datalogs: the format of the open file; 0 for byte streams
    uint16_t access;          // 0 read/write, 1 read-only, 2 write-only, 3 write-only truncating
    ThMutex lock;             // held by the user of the descriptor
    int32_t users;            // under the jar's use lock
    int32_t dead;             // disposed while in use
};
typedef FileRefNumInfo** FileRefNumInfoHdl;

extern CookieJar<FileRefNumInfoHdl> gFileRefNumJar;

// Live file refnums.
int32_t FileRefNumsOpen();

MgErr NewFileRefNum(Path_t** path, File fd, int16_t access, uint32_t datalogVersion, uint32_t* refnum);
MgErr SetFileRefNumInfo(uint32_t refnum, File fd, int16_t access, uint32_t datalogVersion, int32_t recordIndex);
MgErr DisposeFileRefNum(uint32_t refnum);

MgErr FPInitFilePrims();
void FPUnInitFilePrims();

// A live refnum's record, held and locked while the object lives.
class FileRefNumUse {
public:
    explicit FileRefNumUse(uint32_t refnum);
    ~FileRefNumUse();
    FileRefNumUse(FileRefNumUse const&) = delete;
    FileRefNumUse& operator=(FileRefNumUse const&) = delete;

    // False for a refnum that is not live or whose stream is closed.
    bool Live() const { return m_info && (*m_info)->descriptor; }
    // The record is held, its stream open or not.
    bool Found() const { return m_info != nullptr; }
    FileRefNumInfo& Info() const { return **m_info; }
    File Descriptor() const { return (*m_info)->descriptor; }

private:
    FileRefNumInfoHdl m_info = nullptr;
};

extern "C" {

MgErr FNewRefNum(Path_t** path, File fd, uint32_t* refnum);
MgErr FDisposeRefNum(uint32_t refnum);
MgErr FRefNumToFD(uint32_t refnum, File* fd);
MgErr FRefNumToPath(uint32_t refnum, Path_t** path);
Bool32 FIsARefNum(uint32_t refnum);

// The entry of the format and scan nodes: the bytes at the current position
// of a live byte-stream refnum, under its lock. 1 for a refnum that is not
// live; the file manager's errors (4 at the end of the file, with *got).
MgErr FPWriteBytesAtRefNum(uint32_t refnum, void const* bytes, int32_t count);
MgErr FPReadBytesAtRefNum(uint32_t refnum, void* bytes, int32_t count, int32_t* got);

}  // extern "C"
