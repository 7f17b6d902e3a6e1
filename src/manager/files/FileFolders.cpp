/*
 * Carries out folder and file operations on path handles: information, listings, creation, moves,
 * copies, removal and volume queries. Most operations turn the path into a file-system string
 * through FsName, which rejects relative paths, call the platform layer and translate its error
 * with Mapped. The smaller public functions build on a few workers: listings on ListFolder, copies
 * and moves on CopyFile, volume paths on VolumeDepth and CutToDepth. The one piece of shared state
 * is the atomic procedure pointer through which listings may ask for a file's type.
 */
#include "manager/files/FileFolders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "manager/files/FileManager.h"
#include "manager/files/FileNames.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathRecord.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kCopyBlock = 8192;
constexpr uint32_t kPermissionBits = 0x1FF;

// Null until FSetResFileTypeSource installs a procedure. It is atomic because it may be replaced
// while another thread lists a folder.
std::atomic<FTypeFromResFileProc> s_typeFromResFile{nullptr};

MgErr Mapped(int err) {
    return err == 0 ? mgNoErr : MapOSError(err);
}

// A path's file-system string; the path must be absolute.
class FsName {
public:
    // The test for an absolute path comes first, so a relative one gives mgArgErr without a
    // conversion.
    MgErr Set(Path_t** p) { return FIsAbsPath(p) ? FPathToFileSystemCStr(p, m_text) : mgArgErr; }
    char const* c_str() const { return m_text; }

private:
    char m_text[kFileSystemStringSize] = {};
};

// Sets name from the absolute path p and reads the status of what it names.
MgErr StatPath(Path_t** p, FsName& name, PlatformFileStatus& status) {
    if (MgErr err = name.Set(p))
        return err;
    return Mapped(PlatformGetStatus(name.c_str(), &status));
}

// The status of the volume holding the absolute path p.
MgErr StatVolume(Path_t** p, PlatformVolumeStatus& status) {
    FsName name;
    if (MgErr err = name.Set(p))
        return err;
    return Mapped(PlatformGetVolumeStatus(name.c_str(), &status));
}

// Sets both names; the first failure is returned.
MgErr SetNames(Path_t** from, FsName& src, Path_t** to, FsName& dst) {
    if (MgErr err = src.Set(from))
        return err;
    return dst.Set(to);
}

bool TypeFromResFile(Path_t** p, uint32_t* type) {
    // Loaded once into a local, so the null test and the call use the same procedure even if it is
    // replaced in between.
    FTypeFromResFileProc proc = s_typeFromResFile.load();
    return proc && proc(p, type) != 0;
}

// Counts the entries a folder lists.
MgErr CountEntries(char const* name, int64_t* count) {
    PlatformDir* dir = nullptr;
    if (int err = PlatformDirOpen(name, &dir))
        return Mapped(err);
    int64_t n = 0;
    std::string entry;
    bool atEnd = false;
    int err = 0;
    // The step that reports the end is not counted. The folder is closed before the error is
    // looked at, and *count is written only on success.
    while ((err = PlatformDirNext(dir, &entry, &atEnd)) == 0 && !atEnd)
        ++n;
    PlatformDirClose(dir);
    if (err)
        return Mapped(err);
    *count = n;
    return mgNoErr;
}

// One listed name with its entry. The length byte in front lets the name serve as a Pascal string
// and be copied to the caller's handle as it is.
struct Listed {
    std::string pname;  // a length byte and the name
    FDirEntryRec entry;
    ConstPStr PStr() const { return reinterpret_cast<ConstPStr>(pname.data()); }
};

// Examines one entry of a listed folder; entryPath, the entry's path, is given when the
// resource manager is to be asked for its type.
FDirEntryRec Examine(std::string const& folderName, Path_t** entryPath, std::string const& name, ConstPStr pname) {
    FDirEntryRec entry{0, 0};
    if (name[0] == '.')
        entry.flags |= kFIsHidden;
    // The root is replaced by nothing to avoid a double slash: "/" and "etc" give "/etc", while
    // "/tmp" and "a" give "/tmp/a".
    std::string const full = (folderName == "/" ? std::string() : folderName) + "/" + name;
    PlatformFileStatus status;
    // An entry whose status cannot be read stays in the listing, marked kFNoInfo, and does not
    // make the listing fail. The hidden flag set above is kept.
    if (PlatformGetStatus(full.c_str(), &status) != 0) {
        entry.flags |= kFNoInfo;
        return entry;
    }
    // A folder is recognised by the absence of kFIsFile, and it gets no type.
    if (status.isDirectory)
        return entry;
    entry.flags |= kFIsFile;
    uint32_t type = 0;
    // The installed procedure is asked first. Only if it gives no type, or no entryPath was
    // passed, does the name's extension decide; a 0 from that leaves the entry without a type.
    if ((entryPath && TypeFromResFile(entryPath, &type)) || (type = PStrHasRezExt(pname)) != 0) {
        entry.flags |= kFHasType;
        entry.type = type;
    }
    return entry;
}

// Writes the names (and entries) into the caller's handles.
MgErr StoreListing(std::vector<Listed> const& listed, UHandle names, UHandle entries) {
    // The names handle holds a 32-bit count followed by the Pascal strings back to back. "a" and
    // "bcd" take 4 + 2 + 4 = 10 bytes.
    int64_t size = 4;
    for (Listed const& l : listed)
        size += static_cast<int64_t>(l.pname.size());
    if (size > INT32_MAX)
        return mFullErr;
    if (DSSetHandleSize(names, static_cast<uint32_t>(size)) != mgNoErr)
        return mFullErr;
    int32_t const count = static_cast<int32_t>(listed.size());
    // The address is read after the resize, since that may move the block.
    unsigned char* out = *names;
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
    for (Listed const& l : listed) {
        std::memcpy(out, l.pname.data(), l.pname.size());
        out += l.pname.size();
    }
    // The entries are optional. When given, record i belongs to the i-th name, as both loops walk
    // the same list.
    if (!entries)
        return mgNoErr;
    if (DSSetHandleSize(entries, static_cast<uint32_t>(listed.size() * sizeof(FDirEntryRec))) != mgNoErr)
        return mFullErr;
    unsigned char* e = *entries;
    for (Listed const& l : listed) {
        std::memcpy(e, &l.entry, sizeof l.entry);
        e += sizeof l.entry;
    }
    return mgNoErr;
}

MgErr ListFolder(Path_t** dir, UHandle names, UHandle entries, int32_t options, unsigned char const* pattern) {
    FsName folder;
    if (!names)
        return mgArgErr;
    PlatformFileStatus status;
    if (MgErr err = StatPath(dir, folder, status))
        return err;
    // A path that exists but is not a folder is reported like a missing one.
    if (!status.isDirectory)
        return fnfErr;

    // The resource manager examines entries through a copy of the folder's path, so the
    // caller's is never changed.
    bool const wantsTypes = entries && (options & kFListResFileTypes) && s_typeFromResFile.load();
    AutoPath entryPath;
    if (wantsTypes && FPathCopyOrDestroy(dir, entryPath.Var()) != mgNoErr)
        return mFullErr;

    PlatformDir* handle = nullptr;
    if (int err = PlatformDirOpen(folder.c_str(), &handle))
        return Mapped(err);
    // Closes the folder on every way out, also when a string or vector throws and the exception
    // reaches NoThrow in the caller.
    std::unique_ptr<PlatformDir, void (*)(PlatformDir*)> const closer(handle, PlatformDirClose);
    std::vector<Listed> listed;
    std::string name;
    bool atEnd = false;
    MgErr result = mgNoErr;
    while (result == mgNoErr) {
        if (int err = PlatformDirNext(handle, &name, &atEnd)) {
            result = Mapped(err);
            break;
        }
        if (atEnd)
            break;
        // The length must fit in the one byte in front of the name, so a longer name ends the
        // listing with fIOErr.
        if (name.size() > 255) {
            DebugStream("manager/filemgrdir", __LINE__, _rcsid_, kDWarn)
                << "directory name: [" << name.c_str() << "] greater than 255 chars";
            result = fIOErr;
            break;
        }
        // The pattern is a Pascal string, its length in pattern[0] and its text behind it. Names
        // that do not fit are dropped before their status is read.
        if (pattern && !FStrFitsPat(pattern + 1, reinterpret_cast<uint8_t const*>(name.data()), pattern[0],
                                    static_cast<int32_t>(name.size())))
            continue;
        Listed l;
        l.pname.reserve(name.size() + 1);
        l.pname.push_back(static_cast<char>(name.size()));
        l.pname += name;
        Path_t** examined = nullptr;
        if (wantsTypes) {
            // The one path copy is reused for the entries: "/data" becomes "/data/a" for the
            // examination, and FDirName below cuts it back to "/data" for the next name.
            if (FAppendName(entryPath.Get(), l.PStr()) != mgNoErr) {
                result = mFullErr;
                break;
            }
            examined = entryPath.Get();
        }
        // Without an entries handle no status is read, which keeps a listing of names alone cheap.
        l.entry = entries ? Examine(folder.c_str(), examined, name, l.PStr()) : FDirEntryRec{0, 0};
        // Must run before the next round, or the next name would be appended below this one.
        if (examined && FDirName(examined, examined) != mgNoErr) {
            result = mFullErr;
            break;
        }
        listed.push_back(std::move(l));
    }
    // After fIOErr the names gathered so far are still handed over, unsorted and without entries.
    // The error is returned all the same.
    if (result == fIOErr)
        StoreListing(listed, names, nullptr);
    if (result != mgNoErr)
        return result;
    // Equal names but for case keep a fixed order: the exact comparison decides.
    std::sort(listed.begin(), listed.end(), [](Listed const& a, Listed const& b) {
        int32_t const c = PStrCaseCmp(a.PStr(), b.PStr());
        return c != 0 ? c < 0 : PStrCmp(a.PStr(), b.PStr()) < 0;
    });
    return StoreListing(listed, names, entries);
}

bool SameFile(char const* a, char const* b) {
    PlatformFileStatus sa;
    PlatformFileStatus sb;
    // Device and inode together identify a file, so two spellings of a path, or two hard links,
    // count as the same. If either status cannot be read the answer is false, as for a destination
    // that does not exist yet.
    return PlatformGetStatus(a, &sa) == 0 && PlatformGetStatus(b, &sb) == 0 && sa.device == sb.device &&
           sa.inode == sb.inode;
}

// Whether both paths have file-system names and these name the same file.
bool SamePaths(Path_t** from, Path_t** to) {
    FsName src;
    FsName dst;
    return SetNames(from, src, to, dst) == mgNoErr && SameFile(src.c_str(), dst.c_str());
}

// Copies from `from` into a destination opened with "w". On any failure the destination is
// deleted; 6 for a failed transfer or close.
MgErr CopyFile(Path_t** from, Path_t** to, bool keepAttributes) {
    FsName src;
    FsName dst;
    if (MgErr err = SetNames(from, src, to, dst))
        return err;
    PlatformFile* in = nullptr;
    PlatformFile* out = nullptr;
    // The source is opened first, so one that cannot be read leaves an existing destination
    // untouched.
    if (int err = PlatformFileOpen(src.c_str(), PlatformFileMode::kRead, &in))
        return Mapped(err);
    if (int err = PlatformFileOpen(dst.c_str(), PlatformFileMode::kTruncate, &out)) {
        PlatformFileClose(in);
        return Mapped(err);
    }
    // Common exit for failures once both files are open. closeOut is false when the destination's
    // close has itself been tried, since it must not be closed twice.
    auto fail = [&](MgErr err, bool closeOut) {
        if (closeOut)
            PlatformFileClose(out);
        PlatformFileClose(in);
        PlatformRemoveFile(dst.c_str());
        return err;
    };
    PlatformFileStatus status;
    if (keepAttributes) {
        // Read from the open source, so rights and times belong to the file being copied even if
        // its name is reused meanwhile.
        if (int err = PlatformFileGetStatus(in, &status))
            return fail(Mapped(err), true);
        uint32_t permissions = status.permissions;
        FSetAccessRights(to, nullptr, nullptr, &permissions);
    }
    char block[kCopyBlock];
    for (;;) {
        size_t const got = PlatformFileRead(in, block, sizeof block);
        if (got > 0 && PlatformFileWrite(out, block, got) != got)
            return fail(fIOErr, true);
        // A block that is not full means the end or a read error, and PlatformFileHasError tells
        // which. A file of 20000 bytes arrives as 8192, 8192 and 3616; one of exactly 8192 needs a
        // second read that returns 0.
        if (got < sizeof block) {
            if (PlatformFileHasError(in))
                return fail(fIOErr, true);
            break;
        }
    }
    // When copying over a file, the destination is cut at the position where writing stopped. The
    // flush comes first so that buffered bytes are in the file before its length is set.
    if (!keepAttributes) {
        int64_t at = 0;
        if (PlatformFileFlush(out) == 0 && PlatformFileTell(out, &at) == 0)
            PlatformFileTruncate(out, at);
    }
    if (PlatformFileClose(out) != 0)
        return fail(fIOErr, false);
    // Set after the close, because writing out the last bytes would change the modification time
    // again.
    if (keepAttributes)
        PlatformSetTimes(dst.c_str(), status.accessTime, status.modTime);
    return PlatformFileClose(in) == 0 ? mgNoErr : fIOErr;
}

// The number of leading names of p that lie on the file system of p itself, at least one.
MgErr VolumeDepth(Path_t** p, int32_t* depth) {
    FsName name;
    PlatformFileStatus status;
    if (MgErr err = StatPath(p, name, status))
        return err;
    std::string prefix = name.c_str();
    // Starts at the full path and climbs while the parent is on the same device. With a volume
    // mounted at /mnt/disk, the path /mnt/disk/a/b goes from 4 to 3 to 2, then meets another
    // device at /mnt and stops, so the depth is 2.
    int32_t k = (*p)->count;
    while (k >= 2) {
        // Cuts the last name off the text. The loop ends at one name, so the prefix is not cut
        // down to an empty string.
        prefix.resize(prefix.rfind('/'));
        PlatformFileStatus up;
        if (int err = PlatformGetStatus(prefix.c_str(), &up))
            return Mapped(err);
        if (up.device != status.device)
            break;
        --k;
    }
    *depth = k;
    return mgNoErr;
}

// Shortens the path in place, one name at a time. A path that is already short enough is left as
// it is.
MgErr CutToDepth(Path_t** p, int32_t depth) {
    while ((*p)->count > depth)
        if (MgErr err = FDirName(p, p))
            return err;
    return mgNoErr;
}

using pathrec::NoThrow;

}  // namespace

// Passing null switches the procedure off; types then come from name extensions alone.
void FSetResFileTypeSource(FTypeFromResFileProc fromResFile) {
    s_typeFromResFile.store(fromResFile);
}

// Existence and information ---------------------------------------------------------------

extern "C" int32_t FExistsNotRegular(Path_t** p) {
    LStrHandle text = nullptr;
    int32_t result = 0;
    if (FPathToFileSystemDSString(p, &text) == mgNoErr && text) {
        PlatformFileStatus status;
        auto const* name = reinterpret_cast<char const*>(LStrBuf(*text));
        // The result is 1 for something that exists and is not a regular file, such as a folder. A
        // regular file, a missing one and a path that cannot be converted give 0 alike.
        if (LStrLen(*text) > 0 && PlatformGetStatus(name, &status) == 0 && !status.isRegular)
            result = 1;
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return result;
}

// The last parameter is ignored. rfSize is not written and keeps the caller's value, and after an
// error some of the other fields may already be filled in.
extern "C" MgErr FGetInfoEx(Path_t** p, FileInfo64* info, uint32_t) {
    FsName name;
    if (!info)
        return mgArgErr;
    PlatformFileStatus status;
    if (MgErr err = StatPath(p, name, status))
        return err;
    if (status.isDirectory) {
        info->type = kFUnknownType;
        info->creator = kFUnknownType;
        // For a folder, size is the number of entries it lists, not a number of bytes.
        if (MgErr err = CountEntries(name.c_str(), &info->size))
            return err;
        info->folder = 1;
    } else {
        // Type and creator come from the extension alone; the file is not opened. Without a known
        // extension both are kFUnknownType.
        uint32_t const type = HasRezExt(p);
        info->type = type ? type : kFUnknownType;
        info->creator = type ? kFEngineCreator : kFUnknownType;
        info->size = status.size;
        info->folder = 0;
    }
    if (MgErr err = FGetAccessRights(p, info->owner, info->group, &info->permissions))
        return err;
    info->isInvisible = 0;
    info->location[0] = 0;
    info->location[1] = 0;
    // The modification time fills both dates, so cdate does not tell when the file was created.
    info->cdate = SystemToEngineSecondsU32(status.modTime);
    info->mdate = info->cdate;
    return mgNoErr;
}

namespace {

// Copies the fields the two records share but the sizes, which the caller converts.
template <class From, class To>
void CopyInfoFields(From const& in, To* out) {
    out->type = in.type;
    out->creator = in.creator;
    out->permissions = in.permissions;
    out->cdate = in.cdate;
    out->mdate = in.mdate;
    out->folder = in.folder;
    out->isInvisible = in.isInvisible;
    std::memcpy(out->location, in.location, sizeof in.location);
    std::memcpy(out->owner, in.owner, sizeof in.owner);
    std::memcpy(out->group, in.group, sizeof in.group);
}

void Widen(FileInfo const& in, FileInfo64* out) {
    CopyInfoFields(in, out);
    out->size = in.size;
    out->rfSize = in.rfSize;
}

void Narrow(FileInfo64 const& in, FileInfo* out) {
    CopyInfoFields(in, out);
    // Keeps the low 32 bits: a size of 5000000000 becomes 705032704, and 3000000000 becomes
    // -1294967296. Callers with large files need the 64-bit record.
    out->size = static_cast<int32_t>(static_cast<uint32_t>(in.size));
    out->rfSize = static_cast<int32_t>(static_cast<uint32_t>(in.rfSize));
}

}  // namespace

extern "C" MgErr FGetInfo(Path_t** p, FileInfo* info) {
    if (!info)
        return mgArgErr;
    FileInfo64 wide;
    // The caller's record is carried through the wide one, so a field that FGetInfoEx does not
    // set, such as rfSize, comes back unchanged instead of undefined.
    Widen(*info, &wide);
    MgErr const err = FGetInfoEx(p, &wide, 0xEFFFFFFF);
    Narrow(wide, info);
    return err;
}

extern "C" MgErr FSetInfo64(Path_t** p, FileInfo64* info) {
    FsName name;
    if (!info)
        return mgArgErr;
    if (MgErr err = name.Set(p))
        return err;
    FSetAccessRights(p, info->owner, info->group, &info->permissions);
    // Calculated in 64 bits, so a date before the system's epoch becomes negative instead of
    // wrapping round.
    int64_t const t = int64_t{info->mdate} - int64_t{kEpochDelta};
    // mdate serves as both access and modification time; cdate is not used.
    return Mapped(PlatformSetTimes(name.c_str(), t, t));
}

extern "C" MgErr FSetInfo(Path_t** p, FileInfo* info) {
    if (!info)
        return mgArgErr;
    FileInfo64 wide;
    // Uses the same detour as FGetInfo: widen, call the 64-bit function, narrow back into the
    // caller's record whatever the result.
    Widen(*info, &wide);
    MgErr const err = FSetInfo64(p, &wide);
    Narrow(wide, info);
    return err;
}

extern "C" MgErr FGetAccessRights(Path_t** p, unsigned char* owner, unsigned char* group, uint32_t* permissions) {
    FsName name;
    if (!owner || !group || !permissions)
        return mgArgErr;
    PlatformFileStatus status;
    if (MgErr err = StatPath(p, name, status))
        return err;
    *permissions = status.permissions & kPermissionBits;
    // Owner and group are fixed words, not looked up, so they say nothing about who owns the file.
    CToPStr("user", owner);
    CToPStr("group", group);
    return mgNoErr;
}

// Returns the requested permissions unchanged; no default is mixed in.
extern "C" uint32_t FGetDefPerm(uint32_t perm) {
    return perm;
}

extern "C" LStrHandle FGetDefGroup(LStrHandle h) {
    auto handle = reinterpret_cast<UHandle>(h);
    // A null argument gets a new handle, otherwise the caller's own is resized and returned.
    // Either way it has room for just the count, which is set to 0 for an empty string. Null means
    // that memory was short.
    if (!handle)
        handle = DSNewHandle(sizeof(int32_t));
    else if (DSSetHandleSize(handle, sizeof(int32_t)) != mgNoErr)
        return nullptr;
    if (!handle)
        return nullptr;
    auto group = reinterpret_cast<LStrHandle>(handle);
    (*group)->cnt = 0;
    return group;
}

extern "C" MgErr FIsShortcut(Path_t** p, int32_t* isShortcut) {
    if (!FIsAbsPath(p)) {
        DebugStream("manager/filemgrdir", __LINE__, _rcsid_, kDWarnInternal) << "FIsShortcut: relative path passed in!";
        return mgArgErr;
    }
    if (!isShortcut) {
        DebugStream("manager/filemgrdir", __LINE__, _rcsid_, kDWarnInternal)
            << "FIsShortcut: NULL isShortcut passed in!";
        return mgArgErr;
    }
    *isShortcut = 0;
    FileInfo64 info;
    // A folder, or a path whose information cannot be read, counts as no shortcut and succeeds.
    // For an existing file the result is mgNotSupported, with *isShortcut left at 0.
    if (FGetInfoEx(p, &info, 0x80) != mgNoErr || info.folder)
        return mgNoErr;
    return mgNotSupported;
}

extern "C" MgErr FGetCanonicalPath(Path_t** p, Path_t*** resolved) {
    if (!FIsAbsPath(p)) {
        DebugStream("manager/filemgrdir", __LINE__, _rcsid_, kDWarnInternal)
            << "FGetCanonicalPath: relative path passed in!";
        return mgArgErr;
    }
    if (!resolved) {
        DebugStream("manager/filemgrdir", __LINE__, _rcsid_, kDWarnInternal)
            << "FGetCanonicalPath: NULL resolvedPath passed in!";
        return mgArgErr;
    }
    // A path without names has nothing to resolve and is simply copied.
    if ((*p)->count == 0)
        return FPathCopyOrDestroy(p, resolved);
    FsName name;
    if (MgErr err = name.Set(p))
        return err;
    // The strings inside may throw when memory is short, and the exception must not leave a
    // function with C linkage.
    return NoThrow([&] {
        std::string canonical;
        if (int err = PlatformCanonicalPath(name.c_str(), &canonical))
            return Mapped(err);
        return FTextToPath(canonical.c_str(), static_cast<int32_t>(canonical.size()), resolved);
    });
}

// Folders -----------------------------------------------------------------------------------

extern "C" MgErr FListDir(Path_t** dir, UHandle names, UHandle entries) {
    // Options 0 and no pattern: the names are not filtered, and the installed type procedure is
    // not asked.
    return FListDirFiltered(dir, names, entries, 0, nullptr);
}

extern "C" MgErr FListDirEx(Path_t** dir, UHandle names, UHandle entries, int32_t options) {
    return FListDirFiltered(dir, names, entries, options, nullptr);
}

extern "C" MgErr FListDirFiltered(Path_t** dir, UHandle names, UHandle entries, int32_t options,
                                  unsigned char const* pattern) {
    // The listing works with strings and vectors, so it runs inside NoThrow for the sake of the C
    // callers.
    return NoThrow([&] { return ListFolder(dir, names, entries, options, pattern); });
}

// The second parameter is ignored; the folder is requested with 0777 whatever the caller passes.
extern "C" MgErr FNewDir(Path_t** p, int32_t) {
    FsName name;
    if (MgErr err = name.Set(p))
        return err;
    return Mapped(PlatformMakeDir(name.c_str(), 0777));
}

// Works from the bottom up by recursion. For /a/b/c with only /a present it calls itself for /a/b,
// which calls itself for /a and finds it; then /a/b is made, and /a/b/c last.
extern "C" MgErr FNewDirWithParents(Path_t** p) {
    if (!FIsAbsPath(p))
        return mgArgErr;
    switch (FExists(p)) {
        case kFDirectory:
            return mgNoErr;
        // A file where a folder is needed stops the whole chain, as nothing can be created below
        // it.
        case kFFile:
            return bogusError;
        default:
            break;
    }
    // A path without names has no parent, which ends the recursion. The parent is cut from a copy,
    // so the caller's path is unchanged.
    if ((*p)->count > 0) {
        AutoPath parent;
        if (FPathCopyOrDestroy(p, parent.Var()) != mgNoErr || FDirName(parent.Get(), parent.Get()) != mgNoErr)
            return mFullErr;
        if (MgErr err = FNewDirWithParents(parent.Get()))
            return err;
    }
    MgErr const err = FNewDir(p, 0777);
    // Another thread may have made it meanwhile.
    return err != mgNoErr && FExists(p) == kFDirectory ? mgNoErr : err;
}

// Moving, copying, removing -----------------------------------------------------------------

extern "C" MgErr FMove(Path_t** from, Path_t** to) {
    FsName src;
    FsName dst;
    if (!FIsAbsPath(from) || !FIsAbsPath(to))
        return mgArgErr;
    if (MgErr err = SetNames(from, src, to, dst))
        return err;
    // A rename would replace an existing destination silently.
    if (FExists(to) != kFNothing)
        return fDupPath;
    // The rename is tried first because it moves no data. If it fails, as it does between two file
    // systems, the file is copied and the source removed.
    if (PlatformRename(src.c_str(), dst.c_str()) == 0)
        return mgNoErr;
    if (MgErr err = FCopy(from, to))
        return err;
    // Reached only after a complete copy. If the removal fails its error is returned, and both
    // files exist.
    return FRemove(from);
}

extern "C" MgErr FMoveReplace(Path_t** from, Path_t** to) {
    if (!FIsAbsPath(from) || !FIsAbsPath(to))
        return mgArgErr;
    // This test must come before the copy: FCopyOver also reports success for one and the same
    // file, and the removal after it would then delete the only copy.
    if (SamePaths(from, to))
        return mgNoErr;
    // The source goes only when the copy succeeded, and the result returned is that of the copy.
    MgErr const err = FCopyOver(from, to);
    if (err == mgNoErr)
        FRemove(from);
    return err;
}

extern "C" MgErr FCopy(Path_t** from, Path_t** to) {
    if (!FIsAbsPath(from) || !FIsAbsPath(to))
        return mgArgErr;
    // Refuses an existing destination, because CopyFile would empty it on opening.
    if (FExists(to) != kFNothing)
        return fDupPath;
    // true carries the source's permissions and times over to the new file.
    return CopyFile(from, to, true);
}

extern "C" MgErr FCopyOver(Path_t** from, Path_t** to) {
    if (!FIsAbsPath(from) || !FIsAbsPath(to))
        return mgArgErr;
    // Opening the destination for writing would empty the source itself.
    if (SamePaths(from, to))
        return mgNoErr;
    // false leaves rights and times alone, so a replaced file keeps its own permissions.
    return CopyFile(from, to, false);
}

extern "C" Bool32 FIsLink(Path_t** p) {
    FsName name;
    bool isLink = false;
    // A path that is relative or cannot be examined counts as no link, so a 0 does not prove that
    // the file exists.
    return name.Set(p) == mgNoErr && PlatformIsLink(name.c_str(), &isLink) == 0 && isLink;
}

extern "C" MgErr FRename(Path_t** from, Path_t** to) {
    FsName src;
    FsName dst;
    if (MgErr err = SetNames(from, src, to, dst))
        return err;
    // Anything at the destination, a dangling link included, would be replaced.
    bool isLink = false;
    // It is the success of the call that counts, not isLink: success means that something is
    // there. Unlike FMove, there is no fallback to copying when the rename fails.
    if (PlatformIsLink(dst.c_str(), &isLink) == 0)
        return fDupPath;
    return Mapped(PlatformRename(src.c_str(), dst.c_str()));
}

extern "C" MgErr FRemove(Path_t** p) {
    FsName name;
    PlatformFileStatus status;
    // Links are handled before the status is read, so the link itself goes and its target stays,
    // even when that is a folder.
    if (FIsLink(p)) {
        // The same conversion has just succeeded inside FIsLink.
        name.Set(p);
        return Mapped(PlatformRemoveFile(name.c_str()));
    }
    if (MgErr err = StatPath(p, name, status))
        return err;
    if (status.isDirectory)
        return Mapped(PlatformRemoveDir(name.c_str()));
    // On POSIX systems deleting a file depends on the rights of its folder, not on its own.
    // Opening it for writing first makes a write-protected file fail with fNoPerm instead of
    // disappearing.
    PlatformFile* probe = nullptr;
    if (PlatformFileOpen(name.c_str(), PlatformFileMode::kAppendRead, &probe) != 0)
        return fNoPerm;
    PlatformFileClose(probe);
    return Mapped(PlatformRemoveFile(name.c_str()));
}

// Volumes -----------------------------------------------------------------------------------

extern "C" MgErr FMGetVolPath(Path_t** p, Path_t*** vol) {
    if (!FIsAbsPath(p) || !vol)
        return mgArgErr;
    // The work is done on the copy, so p stays whole. If VolumeDepth fails afterwards, *vol
    // already holds that copy, and it is the caller's to dispose of.
    if (MgErr err = FPathCopyOrDestroy(p, vol))
        return err;
    int32_t depth = 0;
    if (MgErr err = VolumeDepth(*vol, &depth))
        return err;
    return CutToDepth(*vol, depth);
}

// sizes must have room for three values: total, used and free bytes. On success p itself is cut
// down to the path of its volume, so a caller that still needs the full path must pass a copy.
extern "C" MgErr FGetVolInfo(Path_t** p, uint32_t* sizes) {
    if (!sizes)
        return mgArgErr;
    PlatformVolumeStatus status;
    if (MgErr err = StatVolume(p, status))
        return err;
    // Sizes beyond 32 bits are reported as UINT32_MAX: 4294967295 passes unchanged, and 4294967296
    // or more is capped.
    auto clamp = [](uint64_t v) {
        double const d = static_cast<double>(v);
        return d > 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v);
    };
    sizes[0] = clamp(status.totalBytes);
    sizes[1] = clamp(status.usedBytes);
    sizes[2] = clamp(status.freeBytes);
    int32_t depth = 0;
    if (MgErr err = VolumeDepth(p, &depth))
        return err;
    return CutToDepth(p, depth);
}

// Unlike FGetVolInfo, this leaves p as it is and returns doubles, which hold byte counts exactly
// up to 2 to the power of 53. Either result pointer may be null when that value is not wanted.
extern "C" MgErr FMGetVolInfo(Path_t** p, double* freeBytes, double* totalBytes) {
    PlatformVolumeStatus status;
    if (MgErr err = StatVolume(p, status))
        return err;
    if (freeBytes)
        *freeBytes = static_cast<double>(status.freeBytes);
    if (totalBytes)
        *totalBytes = static_cast<double>(status.totalBytes);
    return mgNoErr;
}
