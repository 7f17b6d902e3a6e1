/*
 * Makes the archive functions reachable through two function tables, the shell's services and the
 * bridge hooks, then reads the archive settings from the configuration. Functions whose signature
 * fits are entered directly, and small lambdas adapt the rest.
 */
#include "editor/archive/ArchiveServices.h"

#include "context/dirchain/ShellServices.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "editor/archive/ArchiveCache.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveOpen.h"
#include "manager/config/ConfigAccess.h"
#include "vi/VISaveSupport.h"

namespace {

// The second setting decides in MoveTmpFileToDestPausing whether an existing destination is
// written over or removed and replaced by a move.
void ReadArchiveSettings() {
    gCachedArcExtreme = CfgGetBool("gCachedArc.extreme", true);
    // Archives written back go over the file they came from.
    gSaveBackIntoOriginalFile = CfgGetBool("SaveBackIntoOriginalFile", true) ? 1 : 0;
}

}  // namespace

void InstallArchiveServices() {
    // Held by reference, so each assignment below takes effect in the shell's table at once.
    ShellServices& shell = GetShellServices();
    shell.archiveGetEntryInfo = ArchiveGetEntryInfo;
    shell.archiveAwareFExists = ArchiveAwareFExists;
    shell.archiveResolvePath = ArchiveResolvePath;
    shell.archiveOpenEntryResFile = ArchiveOpenEntryResFile;
    shell.archiveExtractResourceHandle = ArchiveExtractResourceHandle;
    shell.fileInArchive = FileInArchive;
    // Takes the time from the directory entry, without opening the member. An absent name leaves
    // *modTime untouched.
    shell.archiveEntryModTime = [](RsrcFile_t* archive, ConstPStr name, uint32_t* modTime) -> MgErr {
        uint8_t const* const entry = GetADEntryForName(archive, name);
        if (!entry)
            return fnfErr;
        *modTime = ADEntryWord(entry, kADEntryModTime);
        return mgNoErr;
    };
    shell.rOpenFileOrArchiveEntry = ROpenFileOrArchiveEntry;
    shell.archiveListDir = [](RsrcFile_t* archive, UHandle names, UHandle records8) {
        return ArchiveListDir(archive, names, nullptr, records8, kArchiveListDirOrder, 0, nullptr);
    };
    shell.archiveOpenEntry = ArchiveOpenEntry;
    shell.openArchive = OpenArchive;
    shell.closeArchive = CloseArchive;
    shell.archiveCacheHold = ArchiveCacheHold;
    shell.archiveCacheRelease = ArchiveCacheRelease;
    shell.archiveCacheIsOn = ArchiveCacheIsOn;

    // The error-code lookup is the error clusters' to install.
    VRQBridgeHooks bridges = GetVRQBridgeHooks();
    bridges.fileInArchive = [](Path_t** directory, unsigned char const* name, void*) {
        return FileInArchive(directory, name, static_cast<uint32_t*>(nullptr));
    };
    // The hooks were fetched into a local variable, so fields not assigned above keep their
    // values, and the change takes effect only with this call.
    SetVRQBridgeHooks(bridges);
    ReadArchiveSettings();
}
