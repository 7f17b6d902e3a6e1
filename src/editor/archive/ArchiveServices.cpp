#include "editor/archive/ArchiveServices.h"

#include "context/dirchain/ShellServices.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveOpen.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"

namespace {

void ReadCacheSetting() {
    static unsigned char const kKey[] = "\022gCachedArc.extreme";
    int32_t on = 1;
    if (CfgGetDefault(kCfgBoolean, kKey, &on) != mgNoErr)
        on = 1;
    gCachedArcExtreme = on != 0;
}

}  // namespace

void InstallArchiveServices() {
    ShellServices& shell = GetShellServices();
    shell.archiveGetEntryInfo = ArchiveGetEntryInfo;
    shell.archiveAwareFExists = ArchiveAwareFExists;
    shell.archiveResolvePath = ArchiveResolvePath;
    shell.archiveOpenEntryResFile = ArchiveOpenEntryResFile;
    shell.openArchive = OpenArchive;
    shell.closeArchive = CloseArchive;
    shell.archiveCacheHold = ArchiveCacheHold;
    shell.archiveCacheRelease = ArchiveCacheRelease;
    shell.archiveCacheIsOn = ArchiveCacheIsOn;

    VRQBridgeHooks bridges;
    // The error-code texts are not installed by anyone yet.
    bridges.fileInArchive = [](Path_t** directory, unsigned char const* name, void*) {
        return FileInArchive(directory, name, static_cast<uint32_t*>(nullptr));
    };
    SetVRQBridgeHooks(bridges);
    ReadCacheSetting();
}
