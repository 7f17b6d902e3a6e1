#include "context/dirchain/ShellServices.h"

#include "manager/report/HookCensus.h"
#include "manager/resfile/ResourceManager.h"

RsrcFile_t* ShellAppResFile() {
    auto const appResFile = GetShellServices().appResFile;
    return appResFile ? appResFile() : nullptr;
}

MgErr ShellWithArchive(Path_t** archivePath, std::function<MgErr(RsrcFile_t* archive)> const& use) {
    ShellServices const& shell = GetShellServices();
    if (!shell.openArchive)
        return fnfErr;
    RsrcFile_t* archive = nullptr;
    if (MgErr const err = shell.openArchive(archivePath, &archive, 1))
        return err;
    MgErr const err = use(archive);
    if (shell.closeArchive)
        shell.closeArchive(archive);
    else
        RCloseFile(archive);
    return err;
}

ShellServices& GetShellServices() {
    static ShellServices s_services;
    return s_services;
}

HookNames EmptyShellServices() {
    ShellServices const& table = GetShellServices();
    HookCensus census("ShellServices");
    ZB_HOOK_ENTRY(census, table, appResFile);
    ZB_HOOK_ENTRY(census, table, libDir);
    ZB_HOOK_ENTRY(census, table, resolvePseudoPath);
    ZB_HOOK_ENTRY(census, table, encodePseudoPath);
    ZB_HOOK_ENTRY(census, table, executeNamedAction);
    ZB_HOOK_ENTRY(census, table, archiveGetEntryInfo);
    ZB_HOOK_ENTRY(census, table, archiveAwareFExists);
    ZB_HOOK_ENTRY(census, table, archiveResolvePath);
    ZB_HOOK_ENTRY(census, table, archiveOpenEntryResFile);
    ZB_HOOK_ENTRY(census, table, archiveExtractResourceHandle);
    ZB_HOOK_ENTRY(census, table, fileInArchive);
    ZB_HOOK_ENTRY(census, table, archiveEntryModTime);
    ZB_HOOK_ENTRY(census, table, rOpenFileOrArchiveEntry);
    ZB_HOOK_ENTRY(census, table, archiveListDir);
    ZB_HOOK_ENTRY(census, table, archiveOpenEntry);
    ZB_HOOK_ENTRY(census, table, openArchive);
    ZB_HOOK_ENTRY(census, table, closeArchive);
    ZB_HOOK_ENTRY(census, table, archiveCacheHold);
    ZB_HOOK_ENTRY(census, table, archiveCacheRelease);
    ZB_HOOK_ENTRY(census, table, archiveCacheIsOn);
    return census.Take();
}
