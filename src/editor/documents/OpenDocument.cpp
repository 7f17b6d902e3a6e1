#include "editor/documents/OpenDocument.h"

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "editor/base/AppState.h"
#include "editor/base/MainEventServices.h"
#include "manager/app/WindowManager.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";

int32_t gTemplate = 0;
Wind_t** gLaunchWind = nullptr;

namespace {

constexpr char kModule[] = "editor/opendoc";
constexpr uint32_t kArchiveType = FourCharCode("ZBAR");
constexpr uint32_t kVITemplateType = FourCharCode("sVIN");
constexpr uint32_t kControlTemplateType = FourCharCode("sVCC");
constexpr uint32_t kRunTimeMenuType = FourCharCode("RMNU");
constexpr int32_t kRelativePath = 1;
constexpr uint32_t kInfoMask = 0xEFFFFFFF;
// The alert texts of an archive without openable members.
constexpr int32_t kArchiveAlertList = 14545;
constexpr int32_t kAlertMembersExist = 10;
constexpr int32_t kAlertEmptyArchive = 11;

MainEventServices const& S() {
    return GetMainEventServices();
}

bool IsTemplate(uint32_t type) {
    return type == kVITemplateType || type == kControlTemplateType;
}

ZBContext* CommandContext() {
    if (S().getContextForCommand)
        return S().getContextForCommand();
    return gUnknownZBContext ? *gUnknownZBContext : gMyComputerZBContext;
}

// The library folder, or the application's folder while none is known.
MgErr LibraryFolder(Path_t** path) {
    auto const libDir = GetShellServices().libDir;
    return libDir ? libDir(path) : FAppPath(path);
}

}  // namespace

MgErr MakeDocumentPathAbsolute(Path_t*** path) {
    Path_t** base = nullptr;
    if (FCurrentDirPath(&base) != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "weOpenDoc: relPath: Couldn't get working dir";
        FDestroyPath(&base);
        return fnfErr;
    }
    Path_t** joined = FEmptyPath(nullptr);
    MgErr err = joined ? FAddPath(base, *path, joined) : MgErr{mFullErr};
    if (err == mgNoErr && FExists(joined) != kFFile) {
        err = LibraryFolder(base);
        if (err == mgNoErr)
            err = FAddPath(base, *path, joined);
    }
    FDestroyPath(&base);
    if (err != mgNoErr) {
        FDestroyPath(&joined);
        return err;
    }
    FDestroyPath(path);
    *path = joined;
    return mgNoErr;
}

namespace {

bool IsArchive(ZBContext* context, Path_t** path) {
    return S().locateVIFile && S().locateVIFile(context, path, kArchiveType) == mgNoErr;
}

uint32_t DocumentType(Path_t** path) {
    FileInfo64 info{};
    if (FGetInfoEx(path, &info, kInfoMask) == mgNoErr)
        return info.type;
    unsigned char name[256] = {};
    FNamePtr(path, name);
    return PStrHasRezExt(name);
}

MgErr OpenInstrument(ZBContext* context, Path_t** path, int32_t flags) {
    return S().openInstrument ? S().openInstrument(context, path, flags) : fnfErr;
}

void ShowArchiveAlert(bool membersExist) {
    unsigned char text[256] = {};
    RsrcFile_t* file = ShellAppResFile();
    if (file && RGetIndString(file, text, kArchiveAlertList, membersExist ? kAlertMembersExist : kAlertEmptyArchive) ==
                    mgNoErr && S().oneButtonAlert)
        S().oneButtonAlert(text);
}

// The archive's members with the top-level ones first; null when none.
UHandle ListArchive(RsrcFile_t* archive, MgErr* err) {
    UHandle listing = nullptr;
    *err = S().archiveListDir ? S().archiveListDir(archive, 2, &listing) : MgErr{mgNoErr};
    return listing;
}

}  // namespace

void DestroyLaunchWindow() {
    if (!gLaunchWind)
        return;
    WDestroy(gLaunchWind);
    gLaunchWind = nullptr;
}

MgErr ChooseArchiveVIs(ZBContext*, Path_t**) {
    return cancelErr;
}

MgErr OpenDocumentFile(Path_t** path, ZBContext* context, int32_t run) {
    Path_t** folder = FEmptyPath(nullptr);
    MgErr err = folder ? FDirName(path, folder) : MgErr{mFullErr};
    FDestroyPath(&folder);
    if (err != mgNoErr)
        return err;
    uint32_t type = 0;
    if (!S().fileInArchive || S().fileInArchive(path, &type) != mgNoErr) {
        type = 0;
        if (RGetResFileType(path, &type, nullptr) != mgNoErr)
            type = HasRezExt(path);
    }
    if (type == 0)
        return fnfErr;
    if (type == kRunTimeMenuType)
        return run ? 1 : mgNoErr;
    Path_t** copy = path;
    if (MgErr copyErr = FPathToPath(&copy))
        return copyErr;
    err = OpenInstrument(context, copy, run ? 3 : 1);
    FDestroyPath(&copy);
    return err;
}

MgErr OpenArchiveDocument(Path_t*** path, int32_t mode, ZBContext* context) {
    bool const bound = S().hasBoundResourceFile && S().hasBoundResourceFile() && !*path;
    RsrcFile_t* archive = nullptr;
    MgErr err = mgNoErr;
    if (bound) {
        archive = gState.boundResFile;
        *path = FEmptyPath(nullptr);
        err = *path ? FAppFilePath(*path) : MgErr{mFullErr};
    } else {
        err = ROpenFile(*path, 1, &archive, nullptr, nullptr);
    }
    if (err != mgNoErr) {
        FDestroyPath(path);
        return err;
    }
    UHandle listing = ListArchive(archive, &err);
    int32_t const count = listing ? static_cast<int32_t>(DSGetHandleSize(listing) / sizeof(ArchiveMember)) : 0;
    int32_t opened = 0;
    for (int32_t i = 0; err == mgNoErr && i < count; ++i) {
        ArchiveMember const member = reinterpret_cast<ArchiveMember const*>(*listing)[i];
        if (!(member.flags & ArchiveMember::kTopLevel))
            break;
        Path_t** memberPath = *path;
        if (FPathToPath(&memberPath) != mgNoErr)
            break;
        if (FAppendName(memberPath, member.name) == mgNoErr) {
            if (IsTemplate(member.type))
                gTemplate = 3;
            OpenInstrument(context, memberPath, mode);
            ++opened;
        }
        FDestroyPath(&memberPath);
    }
    if (err == mgNoErr && opened == 0) {
        if (bound) {
            ShowArchiveAlert(count > 0);
        } else {
            DestroyLaunchWindow();
            err = ChooseArchiveVIs(context, *path);
        }
    }
    DSDisposeHandle(listing);
    FDestroyPath(path);
    if (!bound)
        RCloseFile(archive);
    return err;
}

void HandleOpenDocumentEvent(WEvent* event) {
    auto* path = reinterpret_cast<Path_t**>(event->data[0]);
    int32_t const flags = static_cast<int32_t>(event->data[1] & 0xFFFF);
    auto* context = reinterpret_cast<ZBContext*>(event->data[3]);
    event->data[0] = 0;
    if (!path)
        return;
    if (!context)
        context = CommandContext();
    if (!ZBContextIsValid(context)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "weOpenDoc event has invalid ZBContext = " << DbgFmtPtr(context);
        FDestroyPath(&path);
        return;
    }
    if (FIsAPathOfType(path, kRelativePath) && MakeDocumentPathAbsolute(&path) != mgNoErr) {
        FDestroyPath(&path);
        return;
    }
    if (auto const resolve = GetShellServices().resolvePseudoPath)
        resolve(path, nullptr);
    // The loading text and the progress display (field 7 other than -2)
    // belong to a display this target does not have.
    if (IsArchive(context, path)) {
        OpenArchiveDocument(&path, (flags & kOpenDocRun) ? 3 : 1, context);
    } else {
        if (IsTemplate(DocumentType(path)))
            gTemplate = (flags & kOpenDocAsTemplate) ? 3 : 1;
        OpenDocumentFile(path, context, flags & kOpenDocRun);
        FDestroyPath(&path);
    }
    DestroyLaunchWindow();
}
