#include "panel/load/VIFileDate.h"

#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "linker/locate/VILoadHooks.h"
#include "manager/files/FileManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "context/app/ContextAppArchive.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/ZbString.h"
#include "vi/LinkIdentity.h"
#include "vi/VirtualInstrument.h"

namespace {

constexpr uint32_t kNoModTime2 = 0x08000000;
constexpr int32_t kTemplatesAsThemselves = 3;

// Whether the path lies below the folder: every component of the folder
// equal to the path's, and the path longer.
bool Inside(Path_t** folder, Path_t** path) {
    int32_t const depth = FDepth(folder);
    if (depth < 0 || FDepth(path) <= depth)
        return false;
    unsigned char a[256];
    unsigned char b[256];
    for (int32_t i = 0; i < depth; ++i)
        if (FNthName(folder, i, a) || FNthName(path, i, b) || PStrCmp(a, b) != 0)
            return false;
    return true;
}

bool FromAppArchive(LinkIdentity const& id, uint32_t* modTime) {
    ZBContext* const context = id.GetContext();
    auto const entryTime = GetShellServices().archiveEntryModTime;
    RsrcFile_t* const archive = ContextAppArchive(context);
    if (!archive || !entryTime)
        return false;
    AutoPath dir;
    if (context->GetDefaultDirPath(dir.Var()) || !dir.Get() || !Inside(dir.Get(), id.GetPath()))
        return false;
    return entryTime(archive, FLastNamePtr(id.GetPath()), modTime) == mgNoErr;
}

MgErr FromLibraryArchive(Path_t** path, uint32_t* modTime, int32_t* locked) {
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (MgErr const err = FDirName(path, folder.Get()))
        return err;
    auto const entryTime = GetShellServices().archiveEntryModTime;
    if (!entryTime)
        return fnfErr;
    MgErr err = ShellWithArchive(folder.Get(),
                                 [&](RsrcFile_t* archive) { return entryTime(archive, FLastNamePtr(path), modTime); });
    if (!err) {
        uint32_t archiveTime = 0;
        err = FGetModDate(folder.Get(), nullptr, &archiveTime, locked);
    }
    return err;
}

bool TemplateOpenedAsItself(VirtualInstrument const* vi) {
    auto const mode = gVILoadHooks.getTemplateMode.load();
    return vi->IsTemplate() && mode && mode() == kTemplatesAsThemselves;
}

}  // namespace

MgErr GetVIFileModDate(uint32_t* modTime, LinkIdentity const& identity, RsrcFile_t* file, int32_t* locked) {
    Path_t** const path = identity.GetPath();
    if (!path || !modTime || !locked)
        return mgNoErr;
    if (FromAppArchive(identity, modTime)) {
        *locked = 1;
        return mgNoErr;
    }
    MgErr const err = identity.IsArchiveMember() ? FromLibraryArchive(path, modTime, locked)
                                                 : RGetModDate(path, file, modTime, locked);
    if (err)
        *modTime = 0;
    return err;
}

MgErr SetVIFileDateAndLock(VirtualInstrument* vi, LinkIdentity const& identity, RsrcFile_t* file,
                           bool useGivenLock, bool givenLock) {
    if (!vi || !identity.GetPath() || (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI))
        return mgNoErr;
    MgErr err = mgNoErr;
    uint32_t modTime = 0;
    int32_t fileLock = 0;
    if (!vi->IsInstanceVI() && !(vi->GetVIFlags2() & kNoModTime2))
        err = GetVIFileModDate(&modTime, identity, file, &fileLock);
    vi->SetFileModTime(modTime);
    bool const locked = useGivenLock ? givenLock : fileLock != 0;
    uint32_t const flags2 = vi->GetVIFlags2();
    vi->SetVIFlags2(locked && !TemplateOpenedAsItself(vi) ? flags2 | kVIFlag2Locked : flags2 & ~kVIFlag2Locked);
    return err;
}
