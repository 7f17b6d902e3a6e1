// 64-bit offsets on every build, the 32-bit one included.
#define _FILE_OFFSET_BITS 64

#include "platform/PlatformFiles.h"

#include "platform/PlatformFileAccess.h"
#include "platform/PlatformStatus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Allocated by OpenStream and freed by PlatformFileClose; the stream is non-null in a record that
// a caller receives.
struct PlatformFile {
    std::FILE* stream;
};

// Owns the handle from PlatformDirOpen until PlatformDirClose closes it and frees the record.
struct PlatformDir {
    DIR* dir;
};

namespace {

// Guards s_hostRoot and s_defaultIOPath. Both are handed out as copies made under the lock, so
// callers hold no reference into them.
std::mutex s_settingsMutex;
std::optional<std::string> s_hostRoot;  // unset: the default applies
std::string s_defaultIOPath = "/c";

// Records a failure as the calling task's error number and returns it.
int Err(int err) {
    errnoSet(err);
    return err;
}

// Runs f, turning a memory shortage into ENOMEM so that no exception leaves this layer.
template <class F>
int Guarded(F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return Err(ENOMEM);
    }
}

// An errno of 0 becomes EIO, so a failure can't be returned as 0, which means success. Many
// callers set errno to 0 before the system call so that an older number isn't reported.
int LastError() {
    return Err(errno != 0 ? errno : EIO);
}

// Turns "/a//" into "/a", and "/" or "//" into the empty string. PlatformMapPath puts a '/' before
// each name, so a root kept as "/" would give "//c".
void StripTrailingSeparators(std::string* dir) {
    while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
    if (*dir == "/") dir->clear();  // the host's own root: names are appended to ""
}

// Takes HOME when it is absolute, else the password entry's folder on the same condition. The
// result is empty when neither serves, also when the entry doesn't fit the 1024 bytes, and
// PlatformDefaultHostRoot then moves on to the temporary folder.
std::string UserHome() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[1024];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

bool IsAbsolute(const char* dir) {
    return dir != nullptr && dir[0] == '/';
}

std::string TempFolder(const char* tmpdir) {
    return IsAbsolute(tmpdir) ? tmpdir : "/tmp";
}

std::string DefaultHostRoot() {
    // This string must outlive the call below, since PlatformRootSources holds only pointers.
    std::string const home = UserHome();
    return PlatformDefaultHostRoot(
        {std::getenv("ZB_HOST_ROOT"), std::getenv("XDG_STATE_HOME"), home.c_str(), std::getenv("TMPDIR")});
}

// Ties a relative directory to the folder that is current at the call: "r/" in "/w" becomes
// "/w/r". Names such as "." inside it stay as they are.
std::string AbsoluteHostDir(std::string dir) {
    if (!dir.empty() && dir[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr) dir = std::string(cwd) + "/" + dir;
    }
    StripTrailingSeparators(&dir);
    return dir;
}

// The 'e' makes the descriptor close-on-exec, so a program started later doesn't inherit it, and
// the 'x' makes the open fail with EEXIST when the name is taken. A value outside the enum gives
// null, which PlatformFileOpen answers with EINVAL.
const char* StreamMode(PlatformFileMode mode) {
    switch (mode) {
        case PlatformFileMode::kRead: return "re";
        case PlatformFileMode::kReadWrite: return "r+e";
        case PlatformFileMode::kTruncate: return "we";
        case PlatformFileMode::kTruncateReadWrite: return "w+e";
        case PlatformFileMode::kAppendRead: return "a+e";
        case PlatformFileMode::kCreateReadWrite: return "w+xe";
    }
    return nullptr;
}

void FillStatus(const struct stat& st, PlatformFileStatus* status) {
    status->isDirectory = S_ISDIR(st.st_mode);
    status->isRegular = S_ISREG(st.st_mode);
    status->size = static_cast<std::int64_t>(st.st_size);
    status->modTime = static_cast<std::int64_t>(st.st_mtime);
    status->accessTime = static_cast<std::int64_t>(st.st_atime);
    status->changeTime = static_cast<std::int64_t>(st.st_ctime);
    // The set-id and sticky bits are dropped: 04755 is stored as 0755.
    status->permissions = static_cast<std::uint32_t>(st.st_mode & 0777);
    status->device = static_cast<std::uint64_t>(st.st_dev);
    status->inode = static_cast<std::uint64_t>(st.st_ino);
}

// Maps an engine path and runs op on the host path (op returns 0 or -1 with errno set).
template <class Op>
int OnHostPath(const char* enginePath, Op op) {
    return Guarded([&] {
        std::string host;
        // PlatformMapPath has already recorded its failure, so the number is returned as it is.
        if (int err = PlatformMapPath(enginePath, &host); err != 0) return err;
        errno = 0;
        return op(host.c_str()) == 0 ? 0 : LastError();
    });
}

}  // namespace

// Host root ---------------------------------------------------------------------------------

void PlatformSetHostRoot(const char* hostDir) {
    std::optional<std::string> dir;
    // Resolved before the lock is taken, so the lock covers only the move. A relative folder is
    // fixed here, and a later change of the current folder doesn't move the root.
    if (hostDir != nullptr && hostDir[0] != '\0') dir = AbsoluteHostDir(hostDir);
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_hostRoot = std::move(dir);
}

// The first source that qualifies wins. Only engineRoot may be relative; PlatformHostRoot makes
// the result absolute afterwards. The last form ends in the user id, so users who share a
// temporary folder get different names: for user 1000 it ends in "-1000".
std::string PlatformDefaultHostRoot(const PlatformRootSources& sources) {
    if (sources.engineRoot != nullptr && sources.engineRoot[0] != '\0') return sources.engineRoot;
    if (IsAbsolute(sources.stateHome)) return std::string(sources.stateHome) + kPlatformStateFolder;
    if (IsAbsolute(sources.userHome)) return std::string(sources.userHome) + kPlatformHomeStateFolder + kPlatformStateFolder;
    return TempFolder(sources.tempFolder) + kPlatformTempStatePrefix + std::to_string(getuid());
}

std::string PlatformHostRoot() {
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        if (s_hostRoot) return *s_hostRoot;
    }
    // The default isn't kept. It is worked out again at each call, so two calls can differ when
    // the environment changes between them, or the current folder for a relative root.
    return AbsoluteHostDir(DefaultHostRoot());
}

int PlatformCreateHostRoot() {
    return Guarded([] {
        std::string root = PlatformHostRoot();
        // Creates each prefix in turn, parents first: "/a/b" gives "/a" at pos 2 and "/a/b" at pos
        // 4. Starting at 1 skips the leading '/', and an empty root, the host's own "/", needs no
        // step.
        for (std::size_t pos = 1; pos <= root.size(); ++pos) {
            if (pos != root.size() && root[pos] != '/') continue;
            std::string prefix = root.substr(0, pos);
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return LastError();
        }
        return 0;
    });
}

int PlatformMakeScratchRoot(std::string* hostDir) {
    if (hostDir == nullptr) return Err(EINVAL);
    return Guarded([&] {
        // mkdtemp needs the six X's at the end and overwrites them in place with the name it
        // chose, so pattern holds the finished path afterwards. The folder is created with mode
        // 0700.
        std::string pattern = TempFolder(std::getenv("TMPDIR")) + "/zbrt-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return LastError();
        *hostDir = pattern;
        return 0;
    });
}

// Takes a host path, so PlatformMapPath and its limits play no part here. It works depth first
// because rmdir accepts only an empty folder, and each level keeps its directory handle open while
// the levels below are removed.
int PlatformRemoveHostTree(const std::string& hostDir) {
    return Guarded([&] {
        struct stat st;
        // lstat describes a link itself, so a link to a folder goes to unlink and its target keeps
        // its contents.
        if (lstat(hostDir.c_str(), &st) != 0) return LastError();
        if (!S_ISDIR(st.st_mode)) return unlink(hostDir.c_str()) == 0 ? 0 : LastError();
        DIR* dir = opendir(hostDir.c_str());
        if (dir == nullptr) return LastError();
        int err = 0;
        while (struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // A failed entry doesn't end the loop: the others are still tried, and the first error
            // is the one kept.
            if (int e = PlatformRemoveHostTree(hostDir + "/" + name); e != 0 && err == 0) err = e;
        }
        closedir(dir);
        // Later entries may have recorded other numbers, so the first is recorded again. Something
        // is still left inside, and rmdir is not tried.
        if (err != 0) return Err(err);
        return rmdir(hostDir.c_str()) == 0 ? 0 : LastError();
    });
}

// Works on the text alone, so the path need not exist and links are not resolved. With the root
// "/r", "/c/./a/../b" grows to "/r/c/a", goes back to "/r/c" and ends as "/r/c/b". *hostPath is
// written only on success.
int PlatformMapPath(const char* enginePath, std::string* hostPath) {
    if (enginePath == nullptr || hostPath == nullptr || enginePath[0] != '/') return Err(EINVAL);
    return Guarded([&] {
        std::string out = PlatformHostRoot();
        const std::size_t rootLength = out.size();
        const char* name = enginePath;
        while (*name != '\0') {
            while (*name == '/') ++name;
            const char* end = name;
            while (*end != '\0' && *end != '/') ++end;
            const std::size_t length = static_cast<std::size_t>(end - name);
            if (length == 2 && name[0] == '.' && name[1] == '.') {
                // Only the root is left here, and going on would cut off its own last name.
                if (out.size() == rootLength) return Err(EACCES);
                // Each name was added behind a '/', so cutting at the last one removes exactly one
                // name.
                out.resize(out.rfind('/'));
            } else if (length != 0 && !(length == 1 && name[0] == '.')) {
                out += '/';
                out.append(name, length);
            }
            name = end;
        }
        // Happens only when the root is the host's own "/" and no name remains, as for the engine
        // path "/".
        if (out.empty()) out = "/";
        // PATH_MAX counts the terminating null, so a path of exactly that many characters is
        // already too long.
        if (out.size() >= PATH_MAX) return Err(ENAMETOOLONG);
        *hostPath = std::move(out);
        return 0;
    });
}

std::string PlatformDefaultIOPath() {
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return s_defaultIOPath;
}

void PlatformSetDefaultIOPath(const char* enginePath) {
    // Null is stored as an empty path; it doesn't bring back "/c".
    std::string path = enginePath != nullptr ? enginePath : "";
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_defaultIOPath = std::move(path);
}

int PlatformGetCwd(std::string* enginePath) {
    if (enginePath == nullptr) return Err(EINVAL);
    return Guarded([&] {
        char cwd[PATH_MAX];
        errno = 0;
        if (getcwd(cwd, sizeof cwd) == nullptr) return LastError();
        const std::string root = PlatformHostRoot();
        const std::size_t n = root.size();
        // The prefix must end at a name boundary. With the root "/r", the folder "/r/c" gives "/c"
        // and "/r" gives "/", while "/rx" begins with the same letters but lies outside. An empty
        // root matches every absolute path.
        if (std::strncmp(cwd, root.c_str(), n) != 0 || (cwd[n] != '\0' && cwd[n] != '/'))
            return Err(ENOENT);
        *enginePath = cwd[n] == '\0' ? std::string("/") : std::string(cwd + n);
        return 0;
    });
}

// Open files --------------------------------------------------------------------------------

namespace {

// Maps the engine path and opens its stream with `open`, which returns null with errno set.
template <typename Open>
int OpenStream(const char* enginePath, PlatformFile** file, Open open) {
    return Guarded([&] {
        std::string host;
        if (int err = PlatformMapPath(enginePath, &host); err != 0) return err;
        // Allocated before the open, so running out of memory for the record is noticed before the
        // file is created or emptied.
        auto* record = new (std::nothrow) PlatformFile{nullptr};
        if (record == nullptr) return Err(ENOMEM);
        errno = 0;
        record->stream = open(host.c_str());
        if (record->stream == nullptr) {
            // Taken before the delete, which might change errno.
            int err = LastError();
            delete record;
            return err;
        }
        *file = record;
        return 0;
    });
}

}  // namespace

int PlatformFileOpen(const char* enginePath, PlatformFileMode mode, PlatformFile** file) {
    if (file == nullptr) return Err(EINVAL);
    *file = nullptr;
    const char* streamMode = StreamMode(mode);
    if (streamMode == nullptr) return Err(EINVAL);
    return OpenStream(enginePath, file, [&](const char* host) { return std::fopen(host, streamMode); });
}

int PlatformFileCreatePrivate(const char* enginePath, PlatformFile** file) {
    if (file == nullptr) return Err(EINVAL);
    *file = nullptr;
    return OpenStream(enginePath, file, [](const char* host) -> std::FILE* {
        // O_EXCL makes the check for an existing name and the creation one step. The mode is given
        // at creation, so the file has no moment with wider permissions.
        int const fd = ::open(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        std::FILE* stream = ::fdopen(fd, "w+");
        if (stream == nullptr) {
            // close may change errno, and OpenStream reads it once this returns null.
            int const saved = errno;
            ::close(fd);
            errno = saved;
        }
        return stream;
    });
}

// The group changes before the permissions, so the new group bits are not granted to the old
// group. If the second step fails, the new group stays. fchmod doesn't apply the process's mask,
// so it is taken off here: 0666 under the mask 022 gives 0644.
int PlatformFileSetAccess(PlatformFile* file, std::uint32_t permissions, const char* group) {
    if (file == nullptr) return Err(EBADF);
    int const fd = ::fileno(file->stream);
    if (group != nullptr && group[0] != 0) {
        gid_t gid = 0;
        // PlatformGroupId only returns its error; Err also records it for the calling task.
        if (int const err = Guarded([&] { return PlatformGroupId(group, &gid); })) return Err(err);
        // An owner of -1 leaves the owner unchanged.
        if (::fchown(fd, static_cast<uid_t>(-1), gid) != 0) return LastError();
    }
    // Never the set-id or sticky bits.
    mode_t const mode = static_cast<mode_t>(permissions & 0777) & ~PlatformProcessMask();
    return ::fchmod(fd, mode) == 0 ? 0 : LastError();
}

int PlatformFileOpenNoFollow(const char* enginePath, PlatformFile** file) {
    if (file == nullptr) return Err(EINVAL);
    *file = nullptr;
    return OpenStream(enginePath, file, [](const char* host) -> std::FILE* {
        // O_TRUNC does the emptying, since fdopen with "w" doesn't truncate. The mode counts only
        // for a new file; an existing one keeps its permissions.
        int const fd = ::open(host, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kPlatformNoFollowFileMode);
        if (fd < 0) return nullptr;
        std::FILE* stream = ::fdopen(fd, "w");
        if (stream == nullptr) {
            int const saved = errno;
            ::close(fd);
            errno = saved;
        }
        return stream;
    });
}

// Needs a non-null file. The descriptor still belongs to the stream and is closed with it by
// PlatformFileClose.
int PlatformFileNumber(PlatformFile* file) {
    return ::fileno(file->stream);
}

int PlatformFileClose(PlatformFile* file) {
    if (file == nullptr) return Err(EBADF);
    errno = 0;
    // fclose writes out what is still buffered, so a failed write may first show here. The stream
    // is gone even on an error, so the record is deleted either way and must not be used again.
    int result = std::fclose(file->stream) == 0 ? 0 : LastError();
    delete file;
    return result;
}

// A null file gives 0 just as a zero count does, and PlatformFileHasError and PlatformFileAtEnd
// both answer false for null, so they can't tell that case apart.
std::size_t PlatformFileRead(PlatformFile* file, void* buffer, std::size_t count) {
    if (file == nullptr || count == 0) return 0;
    return std::fread(buffer, 1, count, file->stream);
}

std::size_t PlatformFileWrite(PlatformFile* file, const void* buffer, std::size_t count) {
    if (file == nullptr || count == 0) return 0;
    return std::fwrite(buffer, 1, count, file->stream);
}

bool PlatformFileHasError(PlatformFile* file) {
    return file != nullptr && std::ferror(file->stream) != 0;
}

bool PlatformFileAtEnd(PlatformFile* file) {
    return file != nullptr && std::feof(file->stream) != 0;
}

void PlatformFileClearIndicators(PlatformFile* file) {
    if (file != nullptr) std::clearerr(file->stream);
}

// Moving also clears the end-of-file indicator when it succeeds, and is the step C requires
// between reading and writing on one stream, unless a flush or the end of the file comes between.
int PlatformFileSeek(PlatformFile* file, std::int64_t offset, PlatformSeekFrom from) {
    if (file == nullptr) return Err(EBADF);
    int whence = from == PlatformSeekFrom::kStart ? SEEK_SET
                 : from == PlatformSeekFrom::kCurrent ? SEEK_CUR
                                                       : SEEK_END;
    errno = 0;
    return fseeko(file->stream, static_cast<off_t>(offset), whence) == 0 ? 0 : LastError();
}

// A null position gives EBADF too, not EINVAL. *position is written only on success.
int PlatformFileTell(PlatformFile* file, std::int64_t* position) {
    if (file == nullptr || position == nullptr) return Err(EBADF);
    errno = 0;
    off_t at = ftello(file->stream);
    if (at < 0) return LastError();
    *position = static_cast<std::int64_t>(at);
    return 0;
}

int PlatformFileFlush(PlatformFile* file) {
    if (file == nullptr) return Err(EBADF);
    errno = 0;
    return std::fflush(file->stream) == 0 ? 0 : LastError();
}

// Works on the descriptor alone. Data still in the stream's buffer is not included, so call
// PlatformFileFlush first when it must reach the device.
int PlatformFileSync(PlatformFile* file) {
    if (file == nullptr) return Err(EBADF);
    errno = 0;
    if (fsync(fileno(file->stream)) == 0) return 0;
    // Devices and pipes that keep nothing to write through.
    return errno == EINVAL || errno == EROFS ? 0 : LastError();
}

// The stream's position is not moved, and buffered data written out later can make the file longer
// again.
int PlatformFileTruncate(PlatformFile* file, std::int64_t size) {
    if (file == nullptr) return Err(EBADF);
    if (size < 0) return Err(EINVAL);
    errno = 0;
    return ftruncate(fileno(file->stream), static_cast<off_t>(size)) == 0 ? 0 : LastError();
}

// File and folder information ----------------------------------------------------------------

int PlatformFileGetStatus(PlatformFile* file, PlatformFileStatus* status) {
    if (file == nullptr || status == nullptr) return Err(EBADF);
    struct stat st;
    errno = 0;
    // The size is what the system holds; bytes waiting in the stream's buffer don't count until
    // they are flushed.
    if (fstat(fileno(file->stream), &st) != 0) return LastError();
    FillStatus(st, status);
    return 0;
}

int PlatformGetStatus(const char* enginePath, PlatformFileStatus* status) {
    if (status == nullptr) return Err(EINVAL);
    return OnHostPath(enginePath, [&](const char* host) {
        struct stat st;
        // stat follows links, so the answer describes the target, and a link whose target is
        // missing fails with ENOENT.
        if (stat(host, &st) != 0) return -1;
        FillStatus(st, status);
        return 0;
    });
}

int PlatformIsLink(const char* enginePath, bool* isLink) {
    if (isLink == nullptr) return Err(EINVAL);
    return OnHostPath(enginePath, [&](const char* host) {
        struct stat st;
        if (lstat(host, &st) != 0) return -1;
        *isLink = S_ISLNK(st.st_mode);
        return 0;
    });
}

int PlatformGetVolumeStatus(const char* enginePath, PlatformVolumeStatus* status) {
    if (status == nullptr) return Err(EINVAL);
    return OnHostPath(enginePath, [&](const char* host) {
        struct statvfs vs;
        if (statvfs(host, &vs) != 0) return -1;
        // The block counts are in units of f_frsize, with f_bsize standing in when that is 0. For
        // 1000 blocks of 4096 bytes, 300 free and 250 of them available, total is 4096000, free
        // 1024000 and used 2867200. Free and used then don't add up to total.
        const std::uint64_t unit = vs.f_frsize != 0 ? vs.f_frsize : vs.f_bsize;
        status->totalBytes = static_cast<std::uint64_t>(vs.f_blocks) * unit;
        status->freeBytes = static_cast<std::uint64_t>(vs.f_bavail) * unit;
        status->usedBytes = status->totalBytes - static_cast<std::uint64_t>(vs.f_bfree) * unit;
        status->blockSize = static_cast<std::uint32_t>(vs.f_bsize);
        return 0;
    });
}

// Folder and name operations ------------------------------------------------------------------

int PlatformMakeDir(const char* enginePath, std::uint32_t permissions) {
    // mkdir takes the process's mask off by itself, so no mask is applied here: 0777 under the
    // mask 022 gives 0755.
    return OnHostPath(enginePath,
                      [&](const char* host) { return mkdir(host, static_cast<mode_t>(permissions & 07777)); });
}

int PlatformCheckWritable(const char* enginePath) {
    // access judges by the process's real user and group ids, not the effective ones.
    return OnHostPath(enginePath, [](const char* host) { return access(host, W_OK); });
}

int PlatformRemoveDir(const char* enginePath) {
    return OnHostPath(enginePath, [](const char* host) { return rmdir(host); });
}

int PlatformRemoveFile(const char* enginePath) {
    // unlink removes a link itself and leaves its target alone.
    return OnHostPath(enginePath, [](const char* host) { return unlink(host); });
}

int PlatformRename(const char* fromEnginePath, const char* toEnginePath) {
    return Guarded([&] {
        std::string to;
        // The destination is mapped first, so its error is the one reported when both paths are
        // bad. The string must live until the rename inside OnHostPath has run.
        if (int err = PlatformMapPath(toEnginePath, &to); err != 0) return err;
        return OnHostPath(fromEnginePath, [&](const char* from) { return std::rename(from, to.c_str()); });
    });
}

int PlatformSetTimes(const char* enginePath, std::int64_t accessTime, std::int64_t modTime) {
    return OnHostPath(enginePath, [&](const char* host) {
        // The zeroed array leaves the nanoseconds at 0, so both times fall on whole seconds. Index
        // 0 is the access time and index 1 the modification time, as utimensat expects.
        struct timespec times[2] = {};
        times[0].tv_sec = static_cast<time_t>(accessTime);
        times[1].tv_sec = static_cast<time_t>(modTime);
        return utimensat(AT_FDCWD, host, times, 0);
    });
}

// Maps the path, lets realpath resolve it on the host, then takes the resolved root off the front.
// realpath needs every part to exist, so a missing file fails with ENOENT.
int PlatformCanonicalPath(const char* enginePath, std::string* canonicalEnginePath) {
    if (canonicalEnginePath == nullptr) return Err(EINVAL);
    return Guarded([&] {
        std::string host;
        if (int err = PlatformMapPath(enginePath, &host); err != 0) return err;
        errno = 0;
        char resolved[PATH_MAX];
        if (realpath(host.c_str(), resolved) == nullptr) return LastError();
        // The root itself may be reached through a link: compare resolved forms.
        std::string root = PlatformHostRoot();
        char resolvedRoot[PATH_MAX];
        // An empty root is the host's own "/" and needs no resolving. If the root can't be
        // resolved, its unresolved form is compared.
        if (!root.empty() && realpath(root.c_str(), resolvedRoot) != nullptr) root = resolvedRoot;
        StripTrailingSeparators(&root);
        const std::size_t n = root.size();
        // The same boundary test as in PlatformGetCwd: with the root "/r", "/r/c/x" becomes
        // "/c/x", and a link that leads to "/rx" is refused.
        if (std::strncmp(resolved, root.c_str(), n) != 0 || (resolved[n] != '\0' && resolved[n] != '/'))
            return Err(EACCES);
        *canonicalEnginePath = resolved[n] == '\0' ? std::string("/") : std::string(resolved + n);
        return 0;
    });
}

int PlatformDirOpen(const char* enginePath, PlatformDir** dir) {
    if (dir == nullptr) return Err(EINVAL);
    *dir = nullptr;
    return OnHostPath(enginePath, [&](const char* host) {
        DIR* handle = opendir(host);
        if (handle == nullptr) return -1;
        *dir = new (std::nothrow) PlatformDir{handle};
        if (*dir == nullptr) {
            // The handle has no owner without a record, so it is closed here. errno is set after
            // closedir, which might change it, because OnHostPath reads it on -1.
            closedir(handle);
            errno = ENOMEM;
            return -1;
        }
        return 0;
    });
}

int PlatformDirNext(PlatformDir* dir, std::string* name, bool* atEnd) {
    if (dir == nullptr || name == nullptr || atEnd == nullptr) return Err(EINVAL);
    return Guarded([&] {
        for (;;) {
            // readdir returns null both at the end and on failure, and only errno tells them
            // apart, so it is cleared before each call.
            errno = 0;
            const struct dirent* entry = readdir(dir->dir);
            if (entry == nullptr) {
                if (errno != 0) return Err(errno);
                name->clear();
                *atEnd = true;
                return 0;
            }
            // The loop goes on past these two, so an empty folder reports the end on the first
            // call.
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            *name = entry->d_name;
            *atEnd = false;
            return 0;
        }
    });
}

// Takes null as nothing to do. The record is freed here, so dir must not be used afterwards.
void PlatformDirClose(PlatformDir* dir) {
    if (dir == nullptr) return;
    closedir(dir->dir);
    delete dir;
}
