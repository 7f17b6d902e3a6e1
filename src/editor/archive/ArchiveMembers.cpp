#include "editor/archive/ArchiveMembers.h"

#include "editor/appres/AppResFiles.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveOpen.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/CfgValue.h"
#include "manager/files/FileManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"

namespace {

constexpr uint32_t kVIResourceOffsetOfVersion = 96;

// Opens the archive through the cache for one lookup and closes it again.
template <class Lookup>
MgErr WithArchive(Path_t** archivePath, Lookup lookup) {
    RsrcFile_t* ref = nullptr;
    if (MgErr err = OpenArchive(archivePath, &ref, 1))
        return err;
    MgErr const err = lookup(ref);
    CloseArchive(ref);
    return err;
}

// The start-up application's bound file answers for its own path first.
template <class Lookup>
MgErr LookUpMember(Path_t** archivePath, Lookup lookup) {
    if (gAppRes.startupFile && gAppRes.startupPath && FPathEqual(archivePath, gAppRes.startupPath)) {
        MgErr const err = lookup(gAppRes.startupFile);
        if (err != fnfErr)
            return err;
    }
    return WithArchive(archivePath, lookup);
}

}  // namespace

MgErr ArchiveGetEntryInfo(RsrcFile_t* ref, ConstPStr name, uint32_t* type, int32_t* id, uint32_t* version) {
    if (id)
        *id = -1;
    uint8_t const* entry = GetADEntryForName(ref, name);
    if (!entry)
        return fnfErr;
    if (type)
        *type = ADEntryWord(entry, kADEntryType);
    if (id)
        *id = static_cast<int32_t>(ADEntryWord(entry, kADEntryId));
    if (version)
        *version = ADEntryWord(entry, kADEntryVersion);
    return mgNoErr;
}

MgErr ArchiveGetEntryFlags(RsrcFile_t* ref, ConstPStr name, uint32_t* flags) {
    uint8_t const* entry = GetADEntryForName(ref, name);
    if (!entry)
        return fnfErr;
    if (flags)
        *flags = ADEntryWord(entry, kADEntryFlags);
    return mgNoErr;
}

extern "C" MgErr FileInArchive(Path_t** archivePath, ConstPStr name, uint32_t* type) {
    return LookUpMember(archivePath, [&](RsrcFile_t* ref) {
        return ArchiveGetEntryInfo(ref, name, type, nullptr, nullptr);
    });
}

MgErr ArchiveGetFileInfo(Path_t** archivePath, ConstPStr name, uint32_t info[4]) {
    return LookUpMember(archivePath, [&](RsrcFile_t* ref) -> MgErr {
        uint8_t const* entry = GetADEntryForName(ref, name);
        if (!entry)
            return fnfErr;
        info[0] = ADEntryWord(entry, kADEntryType);
        info[1] = kArchiveCreator;
        info[2] = ADEntryWord(entry, kADEntryCreateTime);
        info[3] = ADEntryWord(entry, kADEntryModTime);
        return mgNoErr;
    });
}

MgErr ArchiveSplitPath(Path_t** path, Path_t*** parent, unsigned char* name) {
    *parent = nullptr;
    if (MgErr err = FNamePtr(path, name))
        return err;
    Path_t** copy = FEmptyPath(nullptr);
    if (!copy)
        return mFullErr;
    if (MgErr err = FDirName(path, copy)) {
        FDestroyPath(&copy);
        return err;
    }
    *parent = copy;
    return mgNoErr;
}

MgErr ArchiveGetFileInfoByPath(Path_t** memberPath, uint32_t info[4]) {
    OwnedPathHandle parent;
    unsigned char name[256] = {};
    if (MgErr err = ArchiveSplitPath(memberPath, &parent.p, name))
        return err;
    return ArchiveGetFileInfo(parent.p, name, info);
}

int32_t ArchiveAwareFExists(Path_t** path) {
    int32_t const kind = FExists(path);
    if (kind != kFNothing)
        return kind;
    OwnedPathHandle parent;
    unsigned char name[256] = {};
    if (ArchiveSplitPath(path, &parent.p, name) || FExists(parent.p) != kFFile)
        return kFNothing;
    return FileInArchive(parent.p, name, nullptr) == mgNoErr ? kFFile : kFNothing;
}

MgErr ArchiveResolvePath(Path_t** path, Path_t** extractTo, RsrcFile_t** refOut, uint32_t* type, int16_t* pair) {
    if (refOut)
        *refOut = nullptr;
    if (type)
        *type = 0;
    OwnedPathHandle parent;
    unsigned char name[256] = {};
    if (MgErr err = ArchiveSplitPath(path, &parent.p, name))
        return err;
    RsrcFile_t* archive = nullptr;
    if (MgErr err = OpenArchive(parent.p, &archive, 1))
        return err == mFullErr ? mFullErr : fnfErr;
    MgErr err = ArchiveGetEntryInfo(archive, name, type, nullptr, nullptr);
    if (!err)
        err = ArchiveOpenEntryResFile(archive, name, extractTo, refOut);
    if (!err && pair) {
        pair[0] = -1;
        pair[1] = -1;
    }
    CloseArchive(archive);
    return err;
}

MgErr GetResFileVIVersion(RsrcFile_t* ref, uint32_t* version) {
    *version = 0;
    UHandle h = nullptr;
    if (RGet(ref, kZBSRType, 0, &h) == mgNoErr && h && DSGetHandleSize(h) >= 4) {
        *version = static_cast<uint32_t>(GetALong(*h));
        return mgNoErr;
    }
    h = nullptr;
    if (MgErr err = RGet(ref, kVIFileType, 0, &h))
        return err;
    if (!h || DSGetHandleSize(h) < static_cast<int32_t>(kVIResourceOffsetOfVersion + 4))
        return mCorruptErr;
    *version = static_cast<uint32_t>(GetALong(*h + kVIResourceOffsetOfVersion));
    return mgNoErr;
}

bool FIsArchive(Path_t** path, MgErr* err) {
    uint32_t type = 0;
    MgErr const e = RGetResFileType(path, &type, nullptr);
    if (err)
        *err = e;
    return e == mgNoErr && type == kArchiveFileType;
}

int32_t ReadMaxVISizeForMemoryUncompress() {
    static unsigned char const kKey[] = "\034maxVISizeForMemoryUncompress";
    int32_t value = static_cast<int32_t>(kDefaultMaxVISizeForMemoryUncompress);
    if (CfgGetDefault(kCfgLong, kKey, &value) != mgNoErr || value < 0)
        value = static_cast<int32_t>(kDefaultMaxVISizeForMemoryUncompress);
    return value;
}

int32_t GetMaxVISizeForMemoryUncompress() {
    static int32_t const s_threshold = ReadMaxVISizeForMemoryUncompress();
    return s_threshold;
}
