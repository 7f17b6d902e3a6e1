#pragma once

// The host file system as the engine sees it.
//
// Engine paths are the target's own absolute names ("/c/ql-rt/system", "/tmp/x.txt"). Every
// function here maps them under one host root directory, so the engine reaches nothing outside
// it. The root comes from PlatformSetHostRoot, else from the environment variable ZB_HOST_ROOT,
// else from the per-user state folder ($XDG_STATE_HOME/zembrol or ~/.local/state/zembrol).
//
// Results are 0 on success or the host's error number (errno), which the caller maps; a failure
// also leaves that number in the calling task's error number (errnoGet).

#include <cstddef>
#include <cstdint>
#include <string>

// Host root ---------------------------------------------------------------------------------

// Sets the host directory under which engine paths live; null or empty returns to the default
// (environment, then per-user state folder). A relative directory is taken from the current one.
void PlatformSetHostRoot(const char* hostDir);

// The host root in use, without a trailing separator (empty when it is the host's own "/").
std::string PlatformHostRoot();

// What the default root is made of: the engine's own variable, the per-user state
// folder, the user's home folder and the system's temporary folder, each null or
// empty when unset.
struct PlatformRootSources {
    const char* engineRoot;
    const char* stateHome;
    const char* userHome;
    const char* tempFolder;
};

// The engine's folder under the per-user state folder, the state folder's
// place under a home folder, and the start of the per-user temporary one.
inline constexpr char kPlatformStateFolder[] = "/zembrol";
inline constexpr char kPlatformHomeStateFolder[] = "/.local/state";
inline constexpr char kPlatformTempStatePrefix[] = "/zembrol-state-";

// The default root those sources give: the engine's variable, else <state>/zembrol,
// else <home>/.local/state/zembrol, else a per-user folder under the temporary
// folder (/tmp when it is unset). Folders that are not absolute are passed over.
std::string PlatformDefaultHostRoot(const PlatformRootSources& sources);

// Creates the host root and its parents when missing.
int PlatformCreateHostRoot();

// A new, empty host folder of the process's own under the system's temporary
// folder ($TMPDIR, else /tmp), for a run that must leave every other root
// alone; its host path into *hostDir.
int PlatformMakeScratchRoot(std::string* hostDir);
// Removes the host folder and everything below it; links are removed, not
// followed.
int PlatformRemoveHostTree(const std::string& hostDir);

// Maps an absolute engine path to its host path. "." and empty names are dropped and ".." goes
// up one name; a path that is not absolute gives EINVAL, one that climbs above the root EACCES.
int PlatformMapPath(const char* enginePath, std::string* hostPath);

// The engine's default I/O folder (the answer for "~" in path text), "/c" until set.
std::string PlatformDefaultIOPath();
void PlatformSetDefaultIOPath(const char* enginePath);

// The process's current folder as an engine path; ENOENT when it lies outside the host root.
int PlatformGetCwd(std::string* enginePath);

// Open files --------------------------------------------------------------------------------

struct PlatformFile;

// The C library's stream modes "r", "r+", "w", "w+", "a+", and "w+" that creates only a new file
// (EEXIST when one exists).
enum class PlatformFileMode { kRead, kReadWrite, kTruncate, kTruncateReadWrite, kAppendRead, kCreateReadWrite };

enum class PlatformSeekFrom { kStart, kCurrent, kEnd };

int PlatformFileOpen(const char* enginePath, PlatformFileMode mode, PlatformFile** file);

// Creates a new file for reading and writing that only its owner may use (mode 0600); EEXIST when
// anything, a symbolic link included, is at the name already.
int PlatformFileCreatePrivate(const char* enginePath, PlatformFile** file);

// Gives the open file the permission bits (0777; the set-id and sticky bits are never set) less the
// process's mask, and the group of that name when one is named (EINVAL for a group the system does
// not know).
int PlatformFileSetAccess(PlatformFile* file, std::uint32_t permissions, const char* group);

// Opens the file for writing, emptied or created (kPlatformNoFollowFileMode before the process's
// mask), without following a symbolic link at its name (ELOOP then).
inline constexpr unsigned kPlatformNoFollowFileMode = 0644;
int PlatformFileOpenNoFollow(const char* enginePath, PlatformFile** file);

// The descriptor under the stream, for the platform's own calls on it.
int PlatformFileNumber(PlatformFile* file);

// Closes the stream and frees the record, also when the close reports an error.
int PlatformFileClose(PlatformFile* file);

// Buffered transfers; the count moved is returned and the stream's indicators tell why it is
// short.
std::size_t PlatformFileRead(PlatformFile* file, void* buffer, std::size_t count);
std::size_t PlatformFileWrite(PlatformFile* file, const void* buffer, std::size_t count);
bool PlatformFileHasError(PlatformFile* file);
bool PlatformFileAtEnd(PlatformFile* file);
void PlatformFileClearIndicators(PlatformFile* file);

int PlatformFileSeek(PlatformFile* file, std::int64_t offset, PlatformSeekFrom from);
int PlatformFileTell(PlatformFile* file, std::int64_t* position);

// Writes the stream's buffer to the system.
int PlatformFileFlush(PlatformFile* file);
// Asks the system to write the file's data through to the device.
int PlatformFileSync(PlatformFile* file);
// Cuts or extends the file to the size (the stream's buffer is not flushed first).
int PlatformFileTruncate(PlatformFile* file, std::int64_t size);

// File and folder information ----------------------------------------------------------------

struct PlatformFileStatus {
    bool isDirectory = false;
    bool isRegular = false;
    std::int64_t size = 0;
    std::int64_t modTime = 0;     // seconds since 1970
    std::int64_t accessTime = 0;  // seconds since 1970
    std::int64_t changeTime = 0;  // seconds since 1970 (status change)
    std::uint32_t permissions = 0;  // rwxrwxrwx bits
    std::uint64_t device = 0;       // the file system holding it
    std::uint64_t inode = 0;        // the file within its file system
};

int PlatformFileGetStatus(PlatformFile* file, PlatformFileStatus* status);
int PlatformGetStatus(const char* enginePath, PlatformFileStatus* status);
// Whether the engine path's last name is a symbolic link itself (not followed).
int PlatformIsLink(const char* enginePath, bool* isLink);

struct PlatformVolumeStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;  // available to the caller
    std::uint64_t usedBytes = 0;  // total less every free block, reserved ones included
    std::uint32_t blockSize = 0;
};

int PlatformGetVolumeStatus(const char* enginePath, PlatformVolumeStatus* status);

// Folder and name operations ------------------------------------------------------------------

int PlatformMakeDir(const char* enginePath, std::uint32_t permissions);
// 0 when the process may create and change files in the folder (or change the
// file) at the engine path, else the reason (EACCES, EROFS, ENOENT...).
int PlatformCheckWritable(const char* enginePath);
int PlatformRemoveDir(const char* enginePath);
int PlatformRemoveFile(const char* enginePath);
int PlatformRename(const char* fromEnginePath, const char* toEnginePath);
int PlatformSetTimes(const char* enginePath, std::int64_t accessTime, std::int64_t modTime);

// The engine path of an existing file or folder with every link, "." and ".." resolved; EACCES
// when it resolves to a place outside the host root.
int PlatformCanonicalPath(const char* enginePath, std::string* canonicalEnginePath);

// Folder listing; "." and ".." are not listed.
struct PlatformDir;
int PlatformDirOpen(const char* enginePath, PlatformDir** dir);
// Stores the next name; *atEnd becomes true (and the name empty) when none is left.
int PlatformDirNext(PlatformDir* dir, std::string* name, bool* atEnd);
void PlatformDirClose(PlatformDir* dir);
