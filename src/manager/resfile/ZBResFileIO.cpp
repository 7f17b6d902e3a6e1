/*
 * Moves the bytes of a resource file to and from an open file, or out of an image held in memory,
 * behind one set of calls. For a file it tracks the position and the direction of the last
 * transfer, so that a seek to the current place costs nothing and a real positioning call still
 * comes between reading and writing. For an image it keeps its own position and copies from the
 * block. Position, direction and cached size are dropped whenever a call may have made them wrong.
 */
#include "manager/resfile/ZBResFileIO.h"

#include <cstring>

#include "manager/format/ZBExcept.h"
#include "manager/resfile/RsrcFormat.h"

namespace {

// One copy per thread, so Write counts without a lock.
thread_local ResfileIOStats s_stats = {0, 0};

}  // namespace

ZBResfileIO::ZBResfileIO(File file, int32_t mode) : m_file(file), m_mode(mode) {}

// Keeps the image's address as well as its handle, so the handle must not be resized or moved
// while this object reads from it.
ZBResfileIO::ZBResfileIO(UHandle image, int32_t mode) : m_imageHandle(image), m_mode(mode) {
    if (image) {
        m_image = *image;
        m_imageSize = DSGetHandleSize(image);
    }
}

ZBResfileIO::~ZBResfileIO() {
    if (m_closesFile)
        Close();
}

MgErr ZBResfileIO::OpenPath(Path_t** path, int32_t permission, int32_t deny) {
    m_mode = permission;
    m_closesFile = 1;
    if (FExists(path) == kFDirectory)
        return fIOErr;
    MgErr err = FMOpen(&m_file, path, permission == kRsrcReadOnly ? openReadOnly : openReadWrite, deny);
    // Only an absolute path has its mgArgErr changed; a relative one keeps it.
    if (err == mgArgErr && FIsAbsPath(path))
        err = fnfErr;
    return err;
}

MgErr ZBResfileIO::CreatePath(Path_t** path, int32_t overwrite, int32_t accessRights) {
    m_closesFile = 1;
    m_mode = kRsrcReadWrite;
    if (!FIsAbsPath(path))
        return mgArgErr;
    return overwrite ? FCreateAlways(&m_file, path, accessRights, openReadWrite, denyNeither, nullptr)
                     : FCreate(&m_file, path, accessRights, openReadWrite, denyNeither, nullptr);
}

// A failed call leaves the position unknown (-1). With m_lastOp cleared, the next transfer may go
// either way without another positioning call.
MgErr ZBResfileIO::Position(int64_t at) {
    const MgErr err = FMSeek64(m_file, at, fStart);
    m_filePos = err ? -1 : at;
    m_lastOp = kNoTransfer;
    return err;
}

MgErr ZBResfileIO::Seek(int32_t offset, int32_t how) {
    if (m_file) {
        // Already there: the positioning call is left to a change between reading and writing.
        if (how == fStart && m_filePos >= 0 && offset == m_filePos)
            return mgNoErr;
        if (how == fStart)
            return Position(offset);
        const MgErr err = FMSeek(m_file, offset, how);
        // The resulting offset is not worked out here, so it counts as unknown: the next seek from
        // the start really positions, and Turn has to ask the file.
        m_filePos = -1;
        m_lastOp = kNoTransfer;
        return err;
    }
    if (!m_image)
        return mgNoErr;
    // In an image of 100 bytes, fEnd with -4 gives 96, while fEnd with 0 gives 100 and is refused.
    // The 64-bit sum cannot overflow.
    const int64_t base = how == fStart ? 0 : how == fEnd ? m_imageSize : m_position;
    const int64_t target = base + offset;
    if (target < 0 || target >= m_imageSize)
        return fEOF;
    m_position = int32_t(target);
    return mgNoErr;
}

MgErr ZBResfileIO::Read(int32_t count, int32_t* actual, void* buf) {
    if (actual)
        *actual = 0;
    if (m_file) {
        if (MgErr err = Turn(kReading))
            return err;
        const MgErr err = FMRead(m_file, count, actual, buf);
        Transferred(err, kReading, count);
        // Running out of bytes gives the same error for a file as for an image.
        return err == fEOF ? rFNotOpen : err;
    }
    // An image read is all or nothing: 5 bytes at 96 of 100 fail, with nothing copied and the
    // position kept.
    if (!m_image || count < 0 || int64_t(m_position) + count > m_imageSize)
        return rFNotOpen;
    std::memcpy(buf, m_image + m_position, size_t(count));
    m_position += count;
    if (actual)
        *actual = count;
    return mgNoErr;
}

MgErr ZBResfileIO::Write(int32_t count, void const* buf) {
    if (!m_file)
        return fNoPerm;
    // Counted before the transfer, so a failed write counts too.
    ++s_stats.writes;
    s_stats.bytes += uint64_t(count > 0 ? count : 0);
    m_fileSize = -1;
    if (MgErr err = Turn(kWriting))
        return err;
    const MgErr err = FMWrite(m_file, count, nullptr, buf);
    Transferred(err, kWriting, count);
    return err;
}

// After a read that ended at 36, a write first positions to 36 again; two reads in a row need no
// such call.
MgErr ZBResfileIO::Turn(uint8_t op) {
    if (m_lastOp == kNoTransfer || m_lastOp == op)
        return mgNoErr;
    int64_t at = m_filePos;
    if (at < 0) {
        if (MgErr err = FMTell64(m_file, &at))
            return err;
    }
    return Position(at);
}

void ZBResfileIO::Transferred(MgErr err, uint8_t op, int32_t count) {
    // Reading 4 bytes at 32 leaves 36. After an error, or from an unknown start, the position
    // stays unknown until a seek from the start or Turn settles it.
    m_filePos = err || m_filePos < 0 ? -1 : m_filePos + count;
    m_lastOp = op;
}

MgErr ZBResfileIO::SetEOF(int32_t length) {
    m_fileSize = -1;
    m_filePos = -1;
    m_lastOp = kNoTransfer;
    return m_file ? FSetEOF(m_file, length) : mgNoErr;
}

MgErr ZBResfileIO::Flush() {
    return m_file ? FFlush(m_file) : mgNoErr;
}

// Clears what it releases, so a second call, or the destructor after it, finds nothing left to
// close.
MgErr ZBResfileIO::Close() {
    MgErr err = mgNoErr;
    if (m_file) {
        err = FMClose(m_file);
        m_file = nullptr;
        m_fileSize = -1;
        m_filePos = -1;
        m_lastOp = kNoTransfer;
    }
    if (m_imageHandle) {
        err = DSDisposeHandle(m_imageHandle);
        m_imageHandle = nullptr;
        m_image = nullptr;
        m_imageSize = 0;
    }
    return err;
}

// With a file behind the object m_imageSize is 0, so *size is 0 when the query fails.
MgErr ZBResfileIO::GetSize(int64_t* size) {
    *size = m_imageSize;
    if (!m_file)
        return mgNoErr;
    if (m_fileSize < 0) {
        // Asking moves the stream and back: a positioning call.
        m_lastOp = kNoTransfer;
        if (MgErr err = FGetEOF64(m_file, &m_fileSize)) {
            m_fileSize = -1;
            m_filePos = -1;
            return err;
        }
    }
    *size = m_fileSize;
    return mgNoErr;
}

ResfileIOStats ZBResfileIO::Stats() {
    return s_stats;
}
