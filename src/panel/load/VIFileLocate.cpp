/*
 * Finds and opens the file behind a VI identity, trying the context's application archive before a
 * VI-library archive or the disk. An identity whose simple name parses as an instance name is
 * opened through its owner: the folder part of its path names the owner's file, which is opened
 * first by a call back into OpenVIResFileByIdentity. LocateVIFile reports a type without handing
 * out an open file, while LocateAndOpenVIFile leaves ordinary files to ResFileLocator. Archive
 * access goes through ShellServices entries that may be unset, so each is tested before its call.
 */
#include "panel/load/VIFileLocate.h"

#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "linker/base/LoadState.h"
#include "linker/locate/ResFileLocator.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "context/app/ContextAppArchive.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/InstanceVIs.h"
#include "vi/InstanceVINames.h"
#include "vi/LinkIdentity.h"

namespace {

bool IsInstanceName(LinkIdentity const& id, int32_t* number) {
    return ParseInstanceVIName(id.GetSimpleName(), nullptr, number) != 0;
}

// The folder of the path into *folder: false when there is none or memory
// is short (*copyFailed then).
bool FolderOf(Path_t** path, AutoPath* folder, bool* copyFailed) {
    *folder->Var() = FEmptyPath(nullptr);
    // The empty path is the buffer FDirName writes into; if it could not be made, copyFailed lets
    // callers tell lack of memory from a path without a folder.
    if (!folder->Get()) {
        *copyFailed = true;
        return false;
    }
    return FDepth(path) > 0 && FDirName(path, folder->Get()) == mgNoErr;
}

// The owner's file opened and the instance opened from it.
int32_t OpenInstanceByIdentity(LinkIdentity const& id, int32_t number, RsrcFile_t** out) {
    AutoPath folder;
    bool copyFailed = false;
    if (!FolderOf(id.GetPath(), &folder, &copyFailed))
        return copyFailed ? kVIFilePathCopyFailed : kVIFileNotOpened;
    // The folder is itself the path of the owner's file: an instance at a/b/c has its owner at
    // a/b.
    LinkIdentity owner(folder.Get(), id.GetContext(), LinkIdentity::kArchiveUnknown);
    RsrcFile_t* ownerFile = nullptr;
    int32_t const opened = OpenVIResFileByIdentity(&owner, &ownerFile);
    if (opened != kOpenedVIFile)
        return opened;
    MgErr const err = OpenInstanceVIResFile(ownerFile, number, out);
    // The owner's file is needed just for opening the instance, so it is closed whether or not
    // that succeeded.
    RCloseFile(ownerFile);
    return err ? kVIFileNotOpened : kOpenedVIFile;
}

// An entry of the application archive for a path in the default folder.
bool OpenFromAppArchive(LinkIdentity const& id, RsrcFile_t** out) {
    RsrcFile_t* const archive = AppArchiveHolding(id);
    auto const open = GetShellServices().archiveOpenEntryResFile;
    return archive && open && open(archive, id.GetSimpleName(), nullptr, out) == mgNoErr;
}

}  // namespace

RsrcFile_t* AppArchiveHolding(LinkIdentity const& id) {
    RsrcFile_t* const archive = ContextAppArchive(id.GetContext());
    auto const entryInfo = GetShellServices().archiveGetEntryInfo;
    if (!archive || !entryInfo)
        return nullptr;
    AutoPath dir;
    AutoPath folder;
    bool copyFailed = false;
    // Just the direct folder counts: with default folder a/b the path a/b/x can match, but a/b/c/x
    // has the folder a/b/c and gives null.
    if (id.GetContext()->GetDefaultDirPath(dir.Var()) || !dir.Get() || !FolderOf(id.GetPath(), &folder, &copyFailed) ||
        FPathCmp(dir.Get(), folder.Get()) != 0)
        return nullptr;
    return entryInfo(archive, id.GetSimpleName(), nullptr, nullptr, nullptr) == mgNoErr ? archive : nullptr;
}

bool FileTypeMatches(uint32_t fileType, uint32_t wantedType, int32_t allowTemplates) {
    if (fileType == wantedType)
        return true;
    if (wantedType != kFileTypeAnyVI)
        return false;
    if (fileType == kFileTypeVI || fileType == kFileTypeControl)
        return true;
    return allowTemplates && (fileType == kFileTypeVITemplate || fileType == kFileTypeCtlTemplate);
}

MgErr LocateVIFile(LinkIdentity* identity, uint32_t wantedType, uint32_t* fileType, bool orTemplate) {
    if (!identity)
        return mgArgErr;
    Path_t** const path = identity->GetPath();
    ShellServices const& shell = GetShellServices();
    unsigned char name[256] = {};
    FNamePtr(path, name);
    uint32_t type = 0;
    // Starts as not found, so that without an archive, a service or a name the look-up goes on to
    // the next source.
    MgErr err = fnfErr;
    RsrcFile_t* const archive = ContextAppArchive(identity->GetContext());
    if (archive && shell.archiveGetEntryInfo && name[0])
        err = shell.archiveGetEntryInfo(archive, name, &type, nullptr, nullptr);
    // Reached when the application archive gave no answer; its error is replaced by the result of
    // this second look-up.
    if (err && identity->IsArchiveMember()) {
        AutoPath folder;
        bool copyFailed = false;
        if (!FolderOf(path, &folder, &copyFailed))
            return copyFailed ? mFullErr : MgErr{fnfErr};
        err = shell.fileInArchive ? shell.fileInArchive(folder.Get(), name, &type) : MgErr{fnfErr};
    } else if (err) {
        err = RGetResFileType(path, &type, nullptr);
    }
    if (err)
        return err;
    // An 'sVIN' file passes for a wanted 'ZBIN' with orTemplate. A wanted 'VI* ' gets no templates
    // this way, because FileTypeMatches is called with 0.
    bool const templateOfWanted = orTemplate && ((wantedType == kFileTypeVI && type == kFileTypeVITemplate) ||
                                                 (wantedType == kFileTypeControl && type == kFileTypeCtlTemplate));
    if (!templateOfWanted && !FileTypeMatches(type, wantedType, 0))
        return kWrongFileTypeErr;
    // Written on success alone; on an error the caller's variable keeps its old value.
    if (fileType)
        *fileType = type;
    return mgNoErr;
}

int32_t OpenVIResFileByIdentity(LinkIdentity* identity, RsrcFile_t** out) {
    *out = nullptr;
    if (!identity || !identity->GetPath())
        return kVIFileNotOpened;
    int32_t number = 0;
    if (IsInstanceName(*identity, &number)) {
        int32_t const opened = OpenInstanceByIdentity(*identity, number, out);
        // Success or lack of memory ends it here; after any other failure the identity is tried as
        // an ordinary file.
        if (opened == kOpenedVIFile || opened == kVIFilePathCopyFailed)
            return opened;
    }
    // The application archive comes before the identity's own path, so an entry there wins over a
    // file on disk.
    if (OpenFromAppArchive(*identity, out))
        return kOpenedVIFile;
    *out = nullptr;
    MgErr err = fnfErr;
    if (identity->IsArchiveMember()) {
        auto const resolve = GetShellServices().archiveResolvePath;
        err = resolve ? resolve(identity->GetPath(), nullptr, out, nullptr, nullptr) : MgErr{fnfErr};
    } else {
        err = ROpenFile(identity->GetPath(), 1, out, nullptr, nullptr);
    }
    if (err) {
        *out = nullptr;
        return kVIFileNotOpened;
    }
    return kOpenedVIFile;
}

int32_t LocateAndOpenVIFile(LinkIdentity* identity, uint32_t wantedType, RsrcFile_t** out, LoadState* ls) {
    *out = nullptr;
    if (!identity)
        return kVIFileNotOpened;
    int32_t number = 0;
    // Here a failed instance is final: the search below is not tried, and lack of memory also
    // comes back as kVIFileNotOpened.
    if (IsInstanceName(*identity, &number) && identity->GetPath())
        return OpenInstanceByIdentity(*identity, number, out) == kOpenedVIFile ? kSearchFoundAtPath
                                                                               : kVIFileNotOpened;
    ResFileLocator locator(*identity, wantedType, ls);
    // On failure the identity stays as the caller passed it and *out stays null.
    if (locator.LocateFile())
        return kVIFileNotOpened;
    *out = locator.GetFile();
    *identity = locator.Identity();
    // The locator counts the expected place as 2 and a search as 1; the load
    // state counts a file at the identity's path as 1 and elsewhere as 2.
    return locator.LocaterResults() == kLocateFoundInPlace ? kSearchFoundAtPath : kSearchFoundElsewhere;
}

bool IsTemplatePath(Path_t** path) {
    unsigned char name[256] = {};
    // The path is judged by its name alone, without opening the file; a null, empty or nameless
    // path is no template.
    if (!path || FDepth(path) <= 0 || FNamePtr(path, name) || !name[0])
        return false;
    uint32_t const type = PStrHasRezExt(name);
    return type == kFileTypeVITemplate || type == kFileTypeCtlTemplate;
}
