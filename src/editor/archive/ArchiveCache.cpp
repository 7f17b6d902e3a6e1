/*
 * Keeps one archive open read-only in a process-wide record, so that repeated opens of the same
 * path share a refnum and only raise a count. The record is flushed when another path is opened,
 * when the last user closes while no hold remains, or when the last hold ends while nobody uses
 * the archive. If users remain at a flush, the refnum moves to a list and is closed by the last of
 * them. One mutex guards the whole record, and the flush helper relies on its caller to hold it.
 */
#include "editor/archive/ArchiveCache.h"

#include <new>
#include <vector>

#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchivePacker.h"
#include "editor/archive/ArchiveTempFiles.h"
#include "manager/files/FileManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/sessions/RTCleanupProcs.h"

static const char _rcsid_[] = "";

bool gCachedArcExtreme = true;

namespace {

constexpr char kModule[] = "editor/archive/ArchiveCache";
constexpr int32_t kReadOnly = 1;
constexpr int32_t kCleanupRemove = 0;
constexpr int32_t kCleanupOwnDataSpace = 1;

// An archive that left the cache while in use: closed by its last user.
struct Evicted {
    RsrcFile_t* ref;
    int32_t users;
};

struct CachedArc {
    int32_t holds = 0;
    RsrcFile_t* ref = nullptr;
    // Stays allocated after a flush, so the state and not this pointer tells whether an archive is
    // open.
    Path_t** path = nullptr;
    int32_t state = 0;  // 0 empty, 1 an archive open read-only
    // May be 0 while the state is 1: a hold then keeps the unused archive open.
    int32_t openCount = 0;
    std::vector<Evicted> evicted;
    ThMutex lock = ThMutexCreateForProcess("gCachedArc");
};

CachedArc& gCachedArc() {
    static CachedArc s_record;
    return s_record;
}

// Empties the record. An unused archive is closed here and its error returned; one still in use is
// left to its users' own closes, and the flush succeeds.
MgErr Flush(CachedArc& arc) {
    if (arc.state == 0)
        return mgNoErr;
    MgErr err = mgNoErr;
    if (arc.openCount == 0) {
        err = RCloseFile(arc.ref);
    } else {
        if (arc.openCount > 1)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Multiple people are referencing an archive being flushed.";
        try {
            arc.evicted.push_back({arc.ref, arc.openCount});
        } catch (std::bad_alloc const&) {
            // Untracked: each user's close then closes it, the first for real.
        }
    }
    // Cleared even when the close failed, so that the refnum is not handed out again.
    arc.state = 0;
    arc.ref = nullptr;
    arc.openCount = 0;
    return err;
}

// Opens and checks the archive at the record's path.
MgErr OpenChecked(Path_t** path, RsrcFile_t** out) {
    RsrcFile_t* ref = nullptr;
    uint32_t type = 0;
    if (MgErr err = ROpenFile(path, kReadOnly, &ref, &type, nullptr))
        return FExists(path) == kFDirectory ? fnfErr : err;
    MgErr err = type == kArchiveFileType ? mgNoErr : mgArgErr;
    if (!err) {
        UHandle directory = nullptr;
        err = ArchiveGetDirectory(ref, &directory);
        if (err == rNotFound)
            err = mgArgErr;
        if (!err) {
            ADirView const view(directory);
            if (!view.HasHeader())
                err = mgArgErr;
            else if (view.Version() > kADirVersion)
                err = kArchiveTooNewErr;
        }
        // Released before the file can be closed below; the view over it has ended with its block.
        if (directory)
            RRelease(directory);
    }
    if (err) {
        RCloseFile(ref);
        return err;
    }
    *out = ref;
    return mgNoErr;
}

MgErr CleanupProc(uint32_t) {
    return ArchiveCacheCleanup(nullptr);
}

}  // namespace

extern "C" MgErr OpenArchive(Path_t** path, RsrcFile_t** refOut, int32_t mode) {
    if (mode != kReadOnly)
        return mgNotSupported;
    if (!refOut)
        return mgArgErr;
    *refOut = nullptr;
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    // The state has to be tested as well, because the path outlives a flush and may name an
    // archive that is no longer open.
    if (arc.state == 1 && arc.path && FPathEqual(arc.path, path)) {
        *refOut = arc.ref;
        ++arc.openCount;
        return mgNoErr;
    }
    // Holds do not prevent this flush. They belong to the record, not to one archive, so they
    // carry over to the archive opened next.
    if (MgErr err = Flush(arc))
        return err;
    if (!arc.path && !(arc.path = FEmptyPath(nullptr)))
        return mFullErr;
    // After a failed open the record names a file that is not open; the state, still 0, keeps a
    // later call from matching it.
    if (MgErr err = FPathCpy(arc.path, path))
        return err;
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenChecked(arc.path, &ref))
        return err;
    arc.ref = ref;
    arc.openCount = 1;
    arc.state = 1;
    *refOut = ref;
    return mgNoErr;
}

extern "C" MgErr CloseArchive(RsrcFile_t* ref) {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    if (arc.state == 1 && ref == arc.ref) {
        // A close beyond the opens (the archive kept by a hold) counts nothing.
        if (arc.openCount > 0)
            --arc.openCount;
        if (arc.openCount > 0 || arc.holds != 0)
            return mgNoErr;
        return Flush(arc);
    }
    for (auto it = arc.evicted.begin(); it != arc.evicted.end(); ++it) {
        if (it->ref != ref)
            continue;
        // For an archive flushed with 3 users, two closes return here and the third removes the
        // entry and closes the file.
        if (--it->users > 0)
            return mgNoErr;
        arc.evicted.erase(it);
        break;
    }
    // Also reached by a refnum the record does not know, which is closed directly.
    return RCloseFile(ref);
}

void ArchiveCacheHold() {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    ++arc.holds;
}

void ArchiveCacheRelease() {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    // A release without a matching hold sets the count back to 0 and closes nothing.
    if (--arc.holds < 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "stop arc caching?";
        arc.holds = 0;
        return;
    }
    if (arc.holds == 0 && arc.openCount == 0)
        Flush(arc);
}

bool ArchiveCacheIsOn() {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    return arc.holds > 0;
}

MgErr ArchiveCacheCleanup(unsigned char*) {
    ArchiveCacheRelease();
    return mgNoErr;
}

extern "C" int32_t RTSetArchiveCache(int32_t on) {
    int32_t const changed = RegisterRTCleanupProc(CleanupProc, 0, on ? kCleanupOwnDataSpace : kCleanupRemove);
    // The hold count moves only when the table answers 1, which pairs each hold with a registered
    // cleanup. The cleanup gives the hold back when it runs.
    if (changed == 1) {
        if (on)
            ArchiveCacheHold();
        else
            ArchiveCacheRelease();
    }
    return changed;
}

extern "C" MgErr CleanUpArchive(void) {
    CachedArc& arc = gCachedArc();
    {
        // The lock covers only the record; the copy buffer and the temporary files are dealt with
        // after it is released.
        ThMutexLock hold(arc.lock);
        if (arc.state != 0)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CleanUpArchive: gCachedArc.path non-NULL";
        FDestroyPath(&arc.path);
    }
    ArchiveFreeCopyBuffer();
    ArchiveRemoveTempFiles();
    return mgNoErr;
}

int32_t ArchiveCacheOpenCount() {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    return arc.state == 1 ? arc.openCount : 0;
}

int32_t ArchiveCacheHoldCount() {
    CachedArc& arc = gCachedArc();
    ThMutexLock hold(arc.lock);
    return arc.holds;
}
