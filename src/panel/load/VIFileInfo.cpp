#include "panel/load/VIFileInfo.h"

#include <cstring>

#include "context/dirchain/ShellServices.h"
#include "manager/path/AutoPath.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "manager/text/SupportRoutines.h"
#include "panel/load/InstanceVIs.h"
#include "panel/load/VIResourceBytes.h"
#include "panel/load/VISaveRecord.h"
#include "vi/InstanceVINames.h"

namespace {

constexpr uint32_t kResTypeTITL = 0x5449544C;  // 'TITL'
constexpr uint32_t kResTypeSTRG = 0x53545247;  // 'STRG'
constexpr uint32_t kResTypeHLPP = 0x484C5050;  // 'HLPP'
constexpr uint32_t kResTypeHLPT = 0x484C5054;  // 'HLPT'
constexpr uint32_t kZBINVersionOffset = 96;
constexpr uint32_t kZBINBlockOffset = 460;
constexpr uint32_t kZBSRFirstOffset = 52;
constexpr uint32_t kZBSRSecondOffset = 80;
constexpr uint32_t kBlockSize = 16;
constexpr int32_t kHistoryLayout = 2;

bool Missing(MgErr err) {
    return err == kNoResourceErr;
}

// The resource's bytes as a new handle in *slot (its old handle freed); null
// when it is missing.
MgErr ReplaceWithResource(RsrcFile_t* file, uint32_t type, UHandle* slot) {
    ResourceBytes bytes;
    MgErr const err = bytes.Get(file, type, kVIResId);
    if (err && !Missing(err))
        return err;
    DSDisposeHandle(*slot);
    *slot = nullptr;
    if (err)
        return mgNoErr;
    UHandle const h = DSNewHandle(static_cast<int32_t>(bytes.Size()));
    if (!h)
        return mFullErr;
    bytes.Copy(0, bytes.Size(), *h);
    *slot = h;
    return mgNoErr;
}

}  // namespace

namespace {

// The version of the file's own resources; for a missing resource, false
// with the error in *err.
bool ReadOwnVersion(RsrcFile_t* file, int32_t id, uint32_t* version, MgErr* err) {
    *version = 0;
    ResourceBytes bytes;
    *err = bytes.Get(file, kResTypeZBSR, id);
    if (!*err) {
        *err = bytes.Size() < kSaveRecordSize ? kShortResourceErr : bytes.U32At(0, version);
        return true;
    }
    *err = bytes.Get(file, kResTypeZBIN, id);
    if (!*err)
        *err = bytes.U32At(kZBINVersionOffset, version);
    return !*err || !Missing(*err);
}

// Without a version of its own: the version the directory of the archive
// keeps for the named member, else err.
MgErr ReadEntryVersion(RsrcFile_t* archive, unsigned char const* name, uint32_t* version, MgErr err) {
    auto const entryInfo = GetShellServices().archiveGetEntryInfo;
    if (name && name[0] && entryInfo)
        return entryInfo(archive, name, nullptr, nullptr, version);
    return err;
}

}  // namespace

MgErr ReadOpenVIFileVersion(RsrcFile_t* file, unsigned char const* name, int32_t id, uint32_t* version) {
    MgErr err = mgNoErr;
    if (ReadOwnVersion(file, id, version, &err))
        return err;
    return ReadEntryVersion(file, name, version, err);
}

MgErr ReadOpenVIFileDescription(RsrcFile_t* file, unsigned char* title, UHandle* description, UHandle* helpTag,
                                Path_t*** helpPath) {
    MgErr err = mgNoErr;
    if (title) {
        ResourceBytes bytes;
        err = bytes.Get(file, kResTypeTITL, kVIResId);
        if (Missing(err))
            title[0] = 0;
        err = Missing(err) ? mgNoErr : err ? err : bytes.PStrAt(0, title);
    }
    if (!err && description)
        err = ReplaceWithResource(file, kResTypeSTRG, description);
    if (!err && helpPath) {
        FDestroyPath(helpPath);
        err = RGetPath(file, kResTypeHLPP, kVIResId, helpPath);
        if (Missing(err))
            err = mgNoErr;
    }
    if (!err && helpTag)
        err = ReplaceWithResource(file, kResTypeHLPT, helpTag);
    return err;
}

extern "C" MgErr ReadVIFileDescription(Path_t** path, unsigned char* title, UHandle* description, UHandle* helpTag,
                                       Path_t*** helpPath) {
    OpenedVIFile vi;
    if (MgErr err = vi.Open(path))
        return err;
    return ReadOpenVIFileDescription(vi.File(), title, description, helpTag, helpPath);
}

extern "C" MgErr ReadVIFileVersion(Path_t** path, int32_t* version, LStrHandle* versionText) {
    OpenedVIFile vi;
    if (MgErr err = vi.Open(path))
        return err;
    unsigned char name[256] = {};
    FNamePtr(path, name);
    uint32_t word = 0;
    MgErr err = mgNoErr;
    if (!ReadOwnVersion(vi.File(), kVIResId, &word, &err))
        err = ReadEntryVersion(vi.Archive() ? vi.Archive() : vi.File(), name, &word, err);
    if (err)
        return err;
    if (version)
        *version = static_cast<int32_t>(word);
    if (!versionText)
        return mgNoErr;
    unsigned char text[256] = {};
    VersionToText(word, text);
    return LStrFromPtr(versionText, text[0], text + 1);
}

MgErr ReadOpenVIFileRevision(RsrcFile_t* file, int32_t* revision) {
    if (revision)
        *revision = 0;
    ResourceBytes bytes;
    MgErr const err = bytes.Get(file, kResTypeHIST, kVIResId);
    if (Missing(err))
        return mgNoErr;
    if (err)
        return err;
    int32_t layout = 0;
    int32_t number = 0;
    if (MgErr e = bytes.I32At(0, &layout))
        return e;
    if (layout != kHistoryLayout)
        return kMalformedResourceErr;
    if (MgErr e = bytes.I32At(8, &number))
        return e;
    if (revision)
        *revision = number;
    return mgNoErr;
}

extern "C" MgErr ReadVIFileRevision(Path_t** path, int32_t* revision) {
    if (revision)
        *revision = 0;
    OpenedVIFile vi;
    if (MgErr err = vi.Open(path))
        return err;
    return ReadOpenVIFileRevision(vi.File(), revision);
}

MgErr ReadOpenVISaveRecordBlocks(RsrcFile_t* file, uint8_t* first, uint8_t* second) {
    ResourceBytes bytes;
    MgErr err = bytes.Get(file, kResTypeZBSR, kVIResId);
    if (!err) {
        if (bytes.Size() < kSaveRecordSize)
            return kShortResourceErr;
        if (first)
            bytes.Copy(kZBSRFirstOffset, kBlockSize, first);
        if (second)
            bytes.Copy(kZBSRSecondOffset, kBlockSize, second);
        return mgNoErr;
    }
    if ((err = bytes.Get(file, kResTypeZBIN, kVIResId)))
        return err;
    if (!bytes.Holds(kZBINBlockOffset, kBlockSize))
        return kShortResourceErr;
    if (first)
        bytes.Copy(kZBINBlockOffset, kBlockSize, first);
    return mgNoErr;
}

extern "C" MgErr ReadVISaveRecordBlocks(Path_t** path, uint8_t* first, uint8_t* second, int32_t instance) {
    unsigned char name[256] = {};
    AutoPath owner;
    if (instance && FDepth(path) > 0) {
        if (MgErr err = FNamePtr(path, name))
            return err;
        *owner.Var() = FEmptyPath(nullptr);
        if (!owner.Get())
            return mFullErr;
        if (MgErr err = FDirName(path, owner.Get()))
            return err;
        path = owner.Get();
    }
    OpenedVIFile vi;
    if (MgErr err = vi.Open(path))
        return err;
    if (instance) {
        int32_t number = 0;
        if (!ParseInstanceVIName(name, nullptr, &number))
            return mgArgErr;
        RsrcFile_t* held = nullptr;
        if (MgErr err = OpenInstanceVIResFile(vi.File(), number, &held))
            return err;
        vi.Adopt(held);
    }
    return ReadOpenVISaveRecordBlocks(vi.File(), first, second);
}

MgErr ReadVersResource(RsrcFile_t* file, int32_t id, VersResource* out) {
    ResourceBytes bytes;
    if (MgErr err = bytes.Get(file, kResTypeVers, id))
        return err;
    uint8_t language[2] = {};
    if (MgErr err = bytes.U32At(0, &out->version))
        return err;
    if (MgErr err = bytes.Copy(4, 2, language))
        return err;
    out->language = static_cast<int16_t>(language[0] << 8 | language[1]);
    return bytes.PStrAt(6, out->text);
}
