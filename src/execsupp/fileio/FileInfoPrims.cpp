/*
 * Answers queries about a path: kind, size, time, canonical form, type and creator, and the sizes
 * of its volume. Each query has an inner worker that returns at the first error and may by then
 * have filled some outputs. The extern "C" function around it clears the outputs on failure, so a
 * caller never sees a half-filled answer. The narrower variants call the wider ones and convert
 * the results.
 */
#include "execsupp/fileio/FileInfoPrims.h"

#include "execsupp/fileio/FileOpen.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

namespace {

// Every bit except bit 28.
constexpr uint32_t kAllFields = 0xEFFFFFFF;

template <class T>
void Clear(T* out) {
    if (out)
        *out = T{};
}

// Leaves a valid not-a-path value and not a null handle: a path already in the variable is turned
// into one in place, and an empty variable gets a new one.
void ClearPathVar(Path_t*** var) {
    if (!var)
        return;
    if (*var)
        FNotAPath(*var);
    else
        *var = FNotAPath(nullptr);
}

void FreeString(LStrHandle* var) {
    if (var)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(var));
}

// The mask of the fields the outputs need.
uint32_t FieldsFor(uint8_t const* isFolder, int64_t const* size, ATime128 const* modTime) {
    // Folder flag and size together give 128 + 24 = 152. With all three outputs null the mask is
    // 0, which ReadInfo takes as a plain existence test.
    return (isFolder ? 128u : 0u) | (size ? 24u : 0u) | (modTime ? 64u : 0u);
}

MgErr ReadInfo(Path_t** path, uint32_t mask, uint8_t* isFolder, int64_t* size, ATime128* modTime) {
    if (!FIsAPath(path))
        return mgArgErr;
    // Reached when, for example, only the canonical path is wanted: a missing file must still
    // answer fnfErr although no field is read.
    if (!mask)
        return FExists(path) == kFNothing ? MgErr{fnfErr} : MgErr{mgNoErr};
    FileInfo64 info{};
    if (MgErr err = FGetInfoEx(path, &info, mask))
        return err;
    // The time comes from a query of its own and not from info. It runs before the other outputs
    // are written, so its failure leaves them untouched.
    if (modTime) {
        int64_t seconds = 0;
        int32_t readOnly = 0;
        if (MgErr err = FGetModSeconds(path, nullptr, &seconds, &readOnly))
            return err;
        *modTime = ATime128(seconds, 0);
    }
    if (isFolder)
        *isFolder = info.folder ? 1 : 0;
    if (size)
        *size = info.size;
    return mgNoErr;
}

MgErr InfoInto(Path_t** path, uint8_t* isFolder, int64_t* size, ATime128* modTime, Path_t*** canonical,
               uint8_t* isShortcut) {
    if (MgErr err = ReadInfo(path, FieldsFor(isFolder, size, modTime), isFolder, size, modTime))
        return err;
    if (canonical)
        if (MgErr err = FGetCanonicalPath(path, canonical))
            return err;
    if (isShortcut) {
        int32_t shortcut = 0;
        // A file is never a shortcut here: the query's "not supported" says so.
        MgErr const err = FIsShortcut(path, &shortcut);
        if (err && err != mgNotSupported)
            return err;
        *isShortcut = shortcut ? 1 : 0;
    }
    return mgNoErr;
}

// A null handle passes as "not given", but an empty string that is given fails, for its length is
// 0.
bool FourBytes(LStrHandle s) { return !s || LHStrLen(s) == 4; }

MgErr CodeToString(uint32_t code, LStrHandle* var) {
    // High byte first whatever the machine's byte order: 0x54455854 becomes "TEXT".
    unsigned char const bytes[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    return LStrFromPtr(var, 4, bytes);
}

MgErr TypeAndCreator(Path_t** path, LStrHandle type, LStrHandle creator, LStrHandle* outType,
                     LStrHandle* outCreator) {
    if (!FIsAPath(path) || !FourBytes(type) || !FourBytes(creator))
        return mgArgErr;
    // Setting is refused only after the arguments are checked: a three-byte type answers mgArgErr,
    // a four-byte one this error.
    if (type || creator)
        return kFPTypeCreatorNotSettableErr;
    FileInfo64 info{};
    if (MgErr err = FGetInfoEx(path, &info, kAllFields))
        return err;
    if (outType)
        if (MgErr err = CodeToString(info.type, outType))
            return err;
    if (outCreator)
        if (MgErr err = CodeToString(info.creator, outCreator))
            return err;
    return mgNoErr;
}

MgErr VolumeInfo(Path_t** path, Path_t** volume, uint64_t* total, uint64_t* used, uint64_t* freeBytes) {
    if (!path || !FIsAbsPath(path) || FIsEmptyPath(path))
        return kFPNotAbsolutePathErr;
    double freeD = 0;
    double totalD = 0;
    if (MgErr err = FMGetVolInfo(path, &freeD, &totalD))
        return err;
    if (volume) {
        Path_t** var = volume;
        if (MgErr err = FMGetVolPath(path, &var))
            return err;
    }
    // The file manager reports doubles; the casts drop any fraction of a byte.
    uint64_t const t = static_cast<uint64_t>(totalD);
    uint64_t const f = static_cast<uint64_t>(freeD);
    if (total)
        *total = t;
    if (freeBytes)
        *freeBytes = f;
    // Unsigned subtraction would wrap if more were free than the total, so that case gives 0:
    // total 100 and free 30 give 70, total 100 and free 120 give 0.
    if (used)
        *used = t > f ? t - f : 0;
    return mgNoErr;
}

}  // namespace

extern "C" MgErr FPInfo(Path_t** path, uint8_t* isFolder, int64_t* size, ATime128* modTime, Path_t*** canonical,
                        uint8_t* isShortcut) {
    MgErr const err = InfoInto(path, isFolder, size, modTime, canonical, isShortcut);
    // The shortcut query runs last, so its failure can come after the size, time and canonical
    // path are filled in; all are cleared together.
    if (err) {
        Clear(isFolder);
        Clear(size);
        Clear(modTime);
        ClearPathVar(canonical);
        Clear(isShortcut);
    }
    return err;
}

extern "C" MgErr FPFileOrFolderInfo(Path_t** path, uint8_t* isFolder, uint32_t* size, ATime128* modTime) {
    int64_t wide = 0;
    // A null size is passed on as null, so the size fields are not asked for. On failure FPInfo
    // has set wide back to 0, and the caller's size becomes 0 too.
    MgErr const err = FPInfo(path, isFolder, size ? &wide : nullptr, modTime, nullptr, nullptr);
    if (size)
        *size = static_cast<uint32_t>(wide);
    return err;
}

extern "C" MgErr FPTypeAndCreator(Path_t** path, LStrHandle type, LStrHandle creator, LStrHandle* outType,
                                  LStrHandle* outCreator) {
    MgErr const err = TypeAndCreator(path, type, creator, outType, outCreator);
    // Both strings go even if only the creator failed, since the type may have been made already.
    if (err) {
        FreeString(outType);
        FreeString(outCreator);
    }
    return err;
}

extern "C" MgErr FPGetOrSetTypeAndCreator(Path_t** path, LStrHandle type, LStrHandle creator, LStrHandle* outType,
                                          LStrHandle* outCreator) {
    return FPTypeAndCreator(path, type, creator, outType, outCreator);
}

extern "C" MgErr FPGetVolumeInfo(Path_t** path, Path_t** volume, uint64_t* total, uint64_t* used,
                                 uint64_t* freeBytes) {
    MgErr const err = VolumeInfo(path, volume, total, used, freeBytes);
    if (err) {
        Clear(total);
        Clear(used);
        Clear(freeBytes);
        if (volume)
            FNotAPath(volume);
    }
    return err;
}

extern "C" MgErr FPVolumeInfo(Path_t** path, double* total, double* used, double* freeBytes) {
    uint64_t t = 0;
    uint64_t u = 0;
    uint64_t f = 0;
    // The volume path is not asked for. The three locals are 0 on failure, so the outputs need no
    // clearing of their own.
    MgErr const err = FPGetVolumeInfo(path, nullptr, &t, &u, &f);
    if (total)
        *total = static_cast<double>(t);
    if (used)
        *used = static_cast<double>(u);
    if (freeBytes)
        *freeBytes = static_cast<double>(f);
    return err;
}
