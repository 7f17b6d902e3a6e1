// What a resource file reads and writes through: an open file, a whole resource file held in a
// handle (always read-only), or nothing (a resource file that lives only in memory: reads fail,
// writing the file is skipped).
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

// Modes of a resource file.
enum : int32_t { kRsrcReadWrite = 0, kRsrcReadOnly = 1 };

// Writes the calling thread made through ZBResfileIO objects since it started.
struct ResfileIOStats {
    uint64_t writes;
    uint64_t bytes;
};

class ZBResfileIO {
public:
    // Over a file that stays the caller's (or none).
    ZBResfileIO(File file, int32_t mode);
    // Over an image handle that stays the caller's; none for no backing.
    ZBResfileIO(UHandle image, int32_t mode);
    // Closes what it was made to close: what OpenPath or CreatePath opened.
    ~ZBResfileIO();
    ZBResfileIO(ZBResfileIO const&) = delete;
    ZBResfileIO& operator=(ZBResfileIO const&) = delete;

    // Opens the file read-write (0) or read-only (1); 6 for a path that names something other
    // than a file; a refused absolute path is reported as 7.
    MgErr OpenPath(Path_t** path, int32_t permission, int32_t deny);
    // Creates the file open for reading and writing, emptying an existing one only when
    // overwrite is set (else 10); 1 for a path that is not absolute.
    MgErr CreatePath(Path_t** path, int32_t overwrite, int32_t accessRights);

    // how: 1 from the start, 2 from the end, 3 from the current position. In an image the new
    // position must lie inside it (else 4, the position unchanged).
    MgErr Seek(int32_t offset, int32_t how);
    // count bytes; *actual (when given) receives the count read. Running out of bytes gives 13.
    MgErr Read(int32_t count, int32_t* actual, void* buf);
    // 8 in an image.
    MgErr Write(int32_t count, void const* buf);
    MgErr SetEOF(int32_t length);
    MgErr Flush();
    // Closes the file or frees the image, also when they were the caller's.
    MgErr Close();

    // Bytes in the file or image; 0 with no backing. A file's size is asked once and then kept
    // until this object writes or cuts the file.
    MgErr GetSize(int64_t* size);
    bool HasFile() const { return m_file != nullptr; }
    bool IsImage() const { return m_image != nullptr; }
    File GetFile() const { return m_file; }
    int32_t Mode() const { return m_mode; }
    // The image's bytes, or null.
    uint8_t* Image() const { return m_image; }

    static ResfileIOStats Stats();

private:
    enum : uint8_t { kNoTransfer, kReading, kWriting };

    // A real positioning call, which a stream also needs between reading and writing.
    MgErr Position(int64_t at);
    // Makes that call when the next transfer goes the other way than the last.
    MgErr Turn(uint8_t op);
    void Transferred(MgErr err, uint8_t op, int32_t count);

    File m_file = nullptr;
    UHandle m_imageHandle = nullptr;
    uint8_t* m_image = nullptr;
    int32_t m_imageSize = 0;
    int32_t m_position = 0;
    uint8_t m_closesFile = 0;
    int32_t m_mode;
    int64_t m_fileSize = -1;  // -1 until known
    // Where the file stands when known (else -1), and whether it was last read or written.
    int64_t m_filePos = -1;
    uint8_t m_lastOp = kNoTransfer;
};
