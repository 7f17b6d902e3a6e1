/*
 * Opens, creates, reads, writes, positions and resizes files named by engine paths, on top of the
 * PlatformFile calls. A path first becomes a C string in FPathToFileSystemCStr, which also rejects
 * names the file system would read differently; the platform layer then yields a File that the
 * remaining calls work on. Most platform error numbers pass through Mapped, while reading,
 * writing, closing and flushing report failures as fIOErr. The 32-bit calls are thin fronts for
 * their 64-bit counterparts. The only state between calls is in the File itself: its position and
 * its error and end indicators.
 */
#include "manager/files/FileManager.h"

#include <cerrno>
#include <cstring>

#include "manager/files/FileFolders.h"
#include "manager/path/PathRecord.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

// One byte of the buffer is kept back for the closing zero.
constexpr int32_t kMaxFileSystemString = kFileSystemStringSize - 1;

MgErr Mapped(int err) {
    return err == 0 ? mgNoErr : MapOSError(err);
}

// Takes a Pascal string: c[0] is the length and the text follows it. It matches exactly "." and
// "..", so a name such as ".x" passes.
bool IsDotName(unsigned char const* c) {
    return (c[0] == 1 && c[1] == '.') || (c[0] == 2 && c[1] == '.' && c[2] == '.');
}

// A slash inside a name would split it into two components, and a zero byte would end the C string
// early, so either one would lead to a different file.
bool HoldsSeparatorOrZero(unsigned char const* c) {
    return std::memchr(c + 1, '/', c[0]) || std::memchr(c + 1, 0, c[0]);
}

// Relies on denyReadWrite being the lowest and denyNeither the highest of the deny values.
bool ValidDeny(int32_t deny) {
    return deny >= denyReadWrite && deny <= denyNeither;
}

MgErr Open(File* fd, Path_t** p, PlatformFileMode mode) {
    char name[kFileSystemStringSize];
    if (MgErr err = FPathToFileSystemCStr(p, name))
        return err;
    return Mapped(PlatformFileOpen(name, mode, fd));
}

// Opens the new file and gives it the permissions (under the process's mask) and the group; a
// file that cannot have them is closed and removed.
MgErr CreateFile(File* fd, Path_t** p, int32_t permissions, int32_t deny, unsigned char const* group,
                 PlatformFileMode mode) {
    // *fd is cleared before the other checks, so a caller finds null after every failure that
    // follows.
    if (!fd)
        return mgArgErr;
    *fd = nullptr;
    if (!FIsAbsPath(p) || !ValidDeny(deny))
        return mgArgErr;
    // 256 bytes hold the longest Pascal string, 255 characters, and its closing zero.
    char groupName[256] = {};
    if (group)
        PToCStr(group, groupName);
    if (MgErr err = Open(fd, p, mode))
        return err;
    int const err = PlatformFileSetAccess(*fd, static_cast<uint32_t>(permissions), groupName);
    if (err == 0)
        return mgNoErr;
    // The file is closed before FRemove, which works on the path and not on the open File.
    PlatformFileClose(*fd);
    *fd = nullptr;
    FRemove(p);
    // EINVAL counts as a bad argument from the caller and does not go through MapOSError.
    return err == EINVAL ? mgArgErr : Mapped(err);
}

// The size of an open file, the position kept.
MgErr EndOfFile(File fd, int64_t* size) {
    // The size is found by moving to the end and reading the position there, so the old position
    // has to be noted first and set again last.
    int64_t mark = 0;
    if (int err = PlatformFileTell(fd, &mark))
        return Mapped(err);
    if (int err = PlatformFileSeek(fd, 0, PlatformSeekFrom::kEnd))
        return Mapped(err);
    if (int err = PlatformFileTell(fd, size))
        return Mapped(err);
    return Mapped(PlatformFileSeek(fd, mark, PlatformSeekFrom::kStart));
}

// A narrow result of a wide query; 6 when the value does not fit.
MgErr Narrow(MgErr (*query)(File, int64_t*), File fd, int32_t* out) {
    // On any failure *out keeps its old value. 2147483647 is the largest value that passes;
    // 2147483648 already gives fIOErr.
    if (!out)
        return mgArgErr;
    int64_t wide = 0;
    if (MgErr err = query(fd, &wide))
        return err;
    if (wide > INT32_MAX)
        return fIOErr;
    *out = static_cast<int32_t>(wide);
    return mgNoErr;
}

}  // namespace

// Joins the components with "/" after a leading one. An empty component means one level up and is
// written as "..": the components "C", "tmp" and "" give "/c/tmp/..". A path without components
// gives "/". After a failure buf, unless null, holds an empty string.
extern "C" MgErr FPathToFileSystemCStr(Path_t** p, char* buf) {
    if (!buf)
        return mgArgErr;
    buf[0] = 0;
    pathrec::View v;
    if (!FIsAbsPath(p) || !pathrec::Read(p, &v))
        return mgArgErr;
    int32_t at = 0;
    buf[at++] = '/';
    unsigned char* c = v.components;
    for (int32_t i = 0; i < v.count; ++i, c += 1 + c[0]) {
        // Up-level steps are expressed only by empty components, so a literal "." or ".." is
        // refused and cannot act as a step in the tree.
        if (c[0] != 0 && (IsDotName(c) || HoldsSeparatorOrZero(c))) {
            buf[0] = 0;
            return mgArgErr;
        }
        const int32_t length = c[0] == 0 ? 2 : c[0];
        // Checked before anything is written for this component: what is there, a separator for
        // all but the first, and the new text must fit, leaving room for the closing zero.
        if (at + (i > 0 ? 1 : 0) + length > kMaxFileSystemString) {
            DebugStream("manager/filemgr", __LINE__, _rcsid_, kDWarn)
                << "path name exceeds maximum length of " << kMaxFileSystemString << " characters";
            buf[0] = 0;
            return fnfErr;
        }
        if (i > 0)
            buf[at++] = '/';
        if (c[0] == 0) {
            buf[at++] = '.';
            buf[at++] = '.';
        } else {
            std::memcpy(buf + at, c + 1, c[0]);
            // A drive letter: C is the folder /c.
            if (i == 0 && c[0] == 1 && c[1] >= 'A' && c[1] <= 'Z')
                buf[at] = static_cast<char>(c[1] - 'A' + 'a');
            at += c[0];
        }
    }
    buf[at] = 0;
    return mgNoErr;
}

// A path that cannot be converted or examined counts as kFNothing, and whatever exists without
// being a folder counts as kFFile.
extern "C" int32_t FExists(Path_t** p) {
    char name[kFileSystemStringSize];
    if (!FIsAbsPath(p) || FPathToFileSystemCStr(p, name) != mgNoErr)
        return kFNothing;
    PlatformFileStatus status;
    if (PlatformGetStatus(name, &status) != 0)
        return kFNothing;
    return status.isDirectory ? kFDirectory : kFFile;
}

extern "C" MgErr FSetAccessRights(Path_t** p, unsigned char const*, unsigned char const*, uint32_t*) {
    return FIsAbsPath(p) ? mgNoErr : mgArgErr;
}

extern "C" MgErr FMOpen(File* fd, Path_t** p, int32_t access, int32_t deny) {
    if (!fd)
        return mgArgErr;
    *fd = nullptr;
    if (!FIsAbsPath(p) || !ValidDeny(deny))
        return mgArgErr;
    switch (access) {
        case openReadWrite:
        case openWriteOnly:
            return Open(fd, p, PlatformFileMode::kReadWrite);
        case openReadOnly:
            return Open(fd, p, PlatformFileMode::kRead);
        // A missing name and a folder both give fnfErr here, before the truncating open is tried.
        case openWriteOnlyTruncate:
            if (FExists(p) != kFFile)
                return fnfErr;
            return Open(fd, p, PlatformFileMode::kTruncate);
        default:
            return mgArgErr;
    }
}

extern "C" MgErr FCreate(File* fd, Path_t** p, int32_t permissions, int32_t, int32_t deny,
                         unsigned char const* group) {
    // Created only when no file of the name exists, in one step.
    return CreateFile(fd, p, permissions, deny, group, PlatformFileMode::kCreateReadWrite);
}

extern "C" MgErr FCreatePrivate(File* fd, Path_t** p) {
    if (!fd)
        return mgArgErr;
    *fd = nullptr;
    char name[kFileSystemStringSize];
    if (MgErr err = FPathToFileSystemCStr(p, name))
        return err;
    return Mapped(PlatformFileCreatePrivate(name, fd));
}

extern "C" MgErr FCreateAlways(File* fd, Path_t** p, int32_t permissions, int32_t, int32_t deny,
                               unsigned char const* group) {
    // Differs from FCreate only in the mode, which accepts an existing file and empties it.
    return CreateFile(fd, p, permissions, deny, group, PlatformFileMode::kTruncateReadWrite);
}

extern "C" MgErr FMClose(File fd) {
    if (!fd)
        return mgArgErr;
    return PlatformFileClose(fd) == 0 ? mgNoErr : fIOErr;
}

// fEOF can come together with data: *actual tells how many bytes at the start of buf are valid,
// even when the result is an error.
extern "C" MgErr FMRead(File fd, int32_t count, int32_t* actual, void* buf) {
    if (actual)
        *actual = 0;
    if (!fd || count < 0 || (count > 0 && !buf))
        return mgArgErr;
    const size_t got = PlatformFileRead(fd, buf, static_cast<size_t>(count));
    if (actual)
        *actual = static_cast<int32_t>(got);
    MgErr err = mgNoErr;
    if (PlatformFileHasError(fd))
        err = fIOErr;
    else if (PlatformFileAtEnd(fd))
        err = fEOF;
    // The indicators stay set on the File until cleared, and would make a later read or write
    // report this call's outcome again.
    if (err != mgNoErr)
        PlatformFileClearIndicators(fd);
    return err;
}

extern "C" MgErr FMWrite(File fd, int32_t count, int32_t* actual, void const* buf) {
    if (actual)
        *actual = 0;
    if (!fd || count < 0 || (count > 0 && !buf))
        return mgArgErr;
    if (count == 0)
        return mgNoErr;
    const size_t put = PlatformFileWrite(fd, buf, static_cast<size_t>(count));
    if (actual)
        *actual = static_cast<int32_t>(put);
    if (PlatformFileHasError(fd)) {
        PlatformFileClearIndicators(fd);
        return fIOErr;
    }
    // A short write without an error indicator is still a failure; *actual then holds the part
    // that was written.
    return put == static_cast<size_t>(count) ? mgNoErr : fIOErr;
}

extern "C" MgErr FMWriteEOL(File fd) {
    static const char kLineFeed = '\n';
    return FMWrite(fd, 1, nullptr, &kLineFeed);
}

extern "C" MgErr FMSeek(File fd, int32_t offset, int32_t mode) {
    return FMSeek64(fd, offset, mode);
}

// Modes other than fStart and fCurrent count from the end. The target must lie from 0 to the size,
// both included; otherwise the result is fEOF and the position stops at the nearer limit. With
// size 100 and position 40, an offset of 70 leaves it at 100 and an offset of -50 leaves it at 0.
extern "C" MgErr FMSeek64(File fd, int64_t offset, int32_t mode) {
    if (!fd)
        return mgArgErr;
    if (mode == fCurrent && offset == 0)
        return mgNoErr;
    int64_t current = 0;
    // Must be read before the move to the end below, which loses the current position.
    if (mode == fCurrent) {
        if (int err = PlatformFileTell(fd, &current))
            return Mapped(err);
    }
    int64_t size = 0;
    if (int err = PlatformFileSeek(fd, 0, PlatformSeekFrom::kEnd))
        return Mapped(err);
    if (int err = PlatformFileTell(fd, &size))
        return Mapped(err);
    const int64_t base = mode == fStart ? 0 : mode == fCurrent ? current : size;
    int64_t target = 0;
    // A sum too large for 64 bits is turned into a value that the range checks below handle.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset > 0 ? INT64_MAX : -1;
    // The file already stands at its end from measuring the size, so no further move is needed.
    if (target > size)
        return fEOF;
    if (target < 0) {
        if (int err = PlatformFileSeek(fd, 0, PlatformSeekFrom::kStart))
            return Mapped(err);
        return fEOF;
    }
    return Mapped(PlatformFileSeek(fd, target, PlatformSeekFrom::kStart));
}

extern "C" MgErr FMTell(File fd, int32_t* pos) {
    return Narrow(FMTell64, fd, pos);
}

extern "C" MgErr FMTell64(File fd, int64_t* pos) {
    if (!fd || !pos)
        return mgArgErr;
    return Mapped(PlatformFileTell(fd, pos));
}

extern "C" MgErr FGetEOF(File fd, int32_t* size) {
    return Narrow(FGetEOF64, fd, size);
}

extern "C" MgErr FGetEOF64(File fd, int64_t* size) {
    if (!fd || !size)
        return mgArgErr;
    return EndOfFile(fd, size);
}

extern "C" MgErr FSetEOF(File fd, int32_t size) {
    return FSetEOF64(fd, size);
}

extern "C" MgErr FSetEOF64(File fd, int64_t size) {
    if (!fd || size < 0)
        return mgArgErr;
    // Buffered bytes must reach the file before its length changes; written later, they could
    // lengthen it again.
    if (int err = PlatformFileFlush(fd))
        return Mapped(err);
    // Cutting and extending alike: the system fills an extension with zero bytes.
    if (int err = PlatformFileTruncate(fd, size))
        return Mapped(err);
    int64_t mark = 0;
    if (int err = PlatformFileTell(fd, &mark))
        return Mapped(err);
    // A position past the new end is pulled back to it: cutting to 10 bytes at position 25 moves
    // to 10. Otherwise the next write would leave a gap of zeros. When the file grows, the
    // position stays.
    if (mark > size)
        return Mapped(PlatformFileSeek(fd, size, PlatformSeekFrom::kStart));
    return mgNoErr;
}

extern "C" MgErr FFlush(File fd) {
    if (!fd)
        return mgArgErr;
    // The order matters: the first call hands buffered bytes to the system, the second has the
    // system store them.
    if (PlatformFileFlush(fd) != 0 || PlatformFileSync(fd) != 0)
        return fIOErr;
    return mgNoErr;
}

extern "C" MgErr FLockOrUnlockRange(File fd, int32_t, int32_t, int32_t, Bool32) {
    return fd ? mgNoErr : mgArgErr;
}

// The open file is asked first, and p is used only when fd is null or its status cannot be had.
MgErr FGetModSeconds(Path_t** p, File fd, int64_t* modSecs, int32_t* readOnly) {
    if (!modSecs)
        return mgArgErr;
    PlatformFileStatus status;
    if (!fd || PlatformFileGetStatus(fd, &status) != 0) {
        char name[kFileSystemStringSize];
        if (!FIsAbsPath(p))
            return mgArgErr;
        if (MgErr err = FPathToFileSystemCStr(p, name))
            return err;
        if (int err = PlatformGetStatus(name, &status))
            return Mapped(err);
    }
    *modSecs = SystemToEngineSeconds(status.modTime);
    // Looks at the owner's write bit alone: permissions 0444 give 1, 0644 give 0.
    if (readOnly)
        *readOnly = (status.permissions & 0200) == 0 ? 1 : 0;
    return mgNoErr;
}

extern "C" MgErr FGetModDate(Path_t** p, File fd, uint32_t* modDate, int32_t* readOnly) {
    if (!modDate)
        return mgArgErr;
    int64_t secs = 0;
    if (MgErr err = FGetModSeconds(p, fd, &secs, readOnly))
        return err;
    *modDate = SystemToEngineSecondsU32(EngineToSystemSeconds(secs));
    return mgNoErr;
}
