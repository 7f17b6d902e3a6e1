/*
 * Provides up to two temporary files for expanded members and removes them on request.
 * ArchiveCreateTempFile marks a slot as filling, and the caller must then call
 * ArchiveTempFileOwner, with null if the open failed. Nobody gives a slot back: it is free again
 * once its owner is no longer an open resource file. The slots are read and changed under one
 * lock.
 */
#include "editor/archive/ArchiveTempFiles.h"

#include <cerrno>
#include <cstdio>

#include "manager/files/SpecialFolders.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformTasks.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/archive/ArchiveTempFiles";
constexpr char const* kFormats[] = {"uarc%ld.tmp", "uarc2%ld.tmp"};
constexpr int32_t kSlots = 2;

struct Slot {
    Path_t** path = nullptr;
    RsrcFile_t* owner = nullptr;
    bool filling = false;  // created, its owner not known yet
};

struct TempFiles {
    ThMutex lock = ThMutexCreateForProcess("archive temporary files");
    Slot slots[kSlots];
};

TempFiles& State() {
    static TempFiles s_state;
    return s_state;
}

// The slot's path, made on first use.
MgErr SlotPath(int32_t i, Path_t*** out) {
    Slot& slot = State().slots[i];
    if (!slot.path) {
        Path_t** p = FEmptyPath(nullptr);
        if (!p)
            return mFullErr;
        char name[40];
        std::snprintf(name, sizeof name, kFormats[i], static_cast<long>(PlatformProcessId()));
        MgErr err = FTempDirPath(p);
        if (!err)
            err = FAppendCStrName(p, name);
        // The path is stored only when complete, so after a failure the next call builds it again.
        if (err) {
            FDestroyPath(&p);
            return err;
        }
        slot.path = p;
    }
    *out = slot.path;
    return mgNoErr;
}

// RGetFileAttrs serves as a probe for whether the owner is still open; the attributes are not
// used. The filling flag covers the time before the owner is known.
bool Busy(Slot const& slot) {
    int32_t attrs = 0;
    return slot.filling || (slot.owner && RGetFileAttrs(slot.owner, &attrs) == mgNoErr);
}

// Removes what is at the path without following a link there.
int RemoveAt(Path_t** path) {
    char text[kFileSystemStringSize];
    if (FPathToFileSystemCStr(path, text))
        return EINVAL;
    return PlatformRemoveFile(text);
}

MgErr CreateAt(Path_t** path, File* file) {
    char text[kFileSystemStringSize];
    if (MgErr err = FPathToFileSystemCStr(path, text))
        return err;
    // Whatever an earlier use left at the path goes first, so that the file is created anew.
    // ENOENT only means that nothing was there.
    int const removed = PlatformRemoveFile(text);
    if (removed != 0 && removed != ENOENT)
        return MapOSError(removed);
    int const err = PlatformFileCreatePrivate(text, file);
    return err ? MapOSError(err) : mgNoErr;
}

}  // namespace

MgErr ArchiveCreateTempFile(int32_t* slot, File* file) {
    *file = nullptr;
    *slot = -1;
    TempFiles& state = State();
    ThMutexLock hold(state.lock);
    for (int32_t i = 0; i < kSlots; ++i) {
        if (Busy(state.slots[i]))
            continue;
        state.slots[i].owner = nullptr;
        Path_t** path = nullptr;
        // An error in the first free slot ends the call; the other slot is not tried.
        if (MgErr err = SlotPath(i, &path))
            return err;
        if (MgErr err = CreateAt(path, file))
            return err;
        // Set only once the file exists, so that the errors above leave the slot free.
        state.slots[i].filling = true;
        *slot = i;
        return mgNoErr;
    }
    return kArchiveTempBusyErr;
}

void ArchiveTempFileOwner(int32_t slot, RsrcFile_t* owner) {
    // Ignores the -1 that a failed ArchiveCreateTempFile gives.
    if (slot < 0 || slot >= kSlots)
        return;
    ThMutexLock hold(State().lock);
    State().slots[slot].owner = owner;
    State().slots[slot].filling = false;
}

void ArchiveRemoveTempFiles() {
    TempFiles& state = State();
    ThMutexLock hold(state.lock);
    for (Slot& slot : state.slots) {
        // A slot without a path has never had a file.
        if (!slot.path)
            continue;
        int const err = RemoveAt(slot.path);
        if (err != 0 && err != ENOENT)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "error removing archive.vi: " << MapOSError(err);
        FDestroyPath(&slot.path);
        // Back to the unused state, so a later ArchiveCreateTempFile makes the path again.
        slot = Slot{};
    }
}
