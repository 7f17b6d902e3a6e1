#include "linker/locate/XMLFileLocator.h"

#include <cstdio>

#include "context/dirchain/ShellServices.h"
#include "linker/locate/LocateNames.h"
#include "linker/locate/LocatorLoadState.h"
#include "manager/files/FileFolders.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/text/StringSupport.h"

namespace {

constexpr MgErr kDuplicateErr = 10;
// Names tried after the process's own one is taken.
constexpr uint32_t kExtractionNameTries = 64;

}  // namespace

MgErr MakeXMLExtractionFile(LoadState* ls, Path_t*** out) {
    *out = nullptr;
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (MgErr err = FTempDirPath(folder.Get()))
        return err;
    for (uint32_t n = 0; n < kExtractionNameTries; ++n) {
        char text[32];
        int const len = std::snprintf(text, sizeof text, "zbt%ld.xml", static_cast<long>(gUniqueID + n));
        unsigned char name[32];
        name[0] = static_cast<unsigned char>(len);
        for (int i = 0; i < len; ++i)
            name[i + 1] = static_cast<unsigned char>(text[i]);
        AutoPath path;
        if (MgErr err = LocatorJoinPath(folder.Get(), name, path.Var()))
            return err;
        File fd = nullptr;
        MgErr const err = FCreatePrivate(&fd, path.Get());
        if (err == kDuplicateErr)
            continue;
        if (err)
            return err;
        FMClose(fd);
        if (MgErr ownErr = LocatorOwnTempFile(ls, path.Get())) {
            FRemove(path.Get());
            return ownErr;
        }
        *out = path.Get();
        *path.Var() = nullptr;
        return mgNoErr;
    }
    return kDuplicateErr;
}

XMLFileLocator::~XMLFileLocator() {
    Close();
}

void XMLFileLocator::Close() {
    if (m_file)
        FMClose(m_file);
    m_file = nullptr;
    FDestroyPath(&m_path);
}

File XMLFileLocator::GetFile() {
    File const file = m_file;
    m_file = nullptr;
    return file;
}

Path_t** XMLFileLocator::GetPath() {
    Path_t** const path = m_path;
    m_path = nullptr;
    return path;
}

MgErr XMLFileLocator::OpenHeld(Path_t** path) {
    File fd = nullptr;
    if (MgErr err = FMOpen(&fd, path, openReadOnly, denyNeither))
        return err;
    Path_t** copy = path;
    if (MgErr err = FPathToPath(&copy)) {
        FMClose(fd);
        return err;
    }
    m_file = fd;
    m_path = copy;
    return mgNoErr;
}

MgErr XMLFileLocator::CheckFile(int32_t) {
    if (Identity().CompareSimpleName(Request()) != 0)
        return kXMLOtherNameErr;
    Close();
    Path_t** const path = Identity().GetPath();
    if (!LocatorPathIsSafe(path) || FIsEmptyPath(path))
        return fnfErr;
    if (!Identity().IsArchiveMember())
        return OpenHeld(path);
    auto const resolve = GetShellServices().archiveResolvePath;
    if (!resolve)
        return fnfErr;
    AutoPath extracted;
    if (MgErr err = MakeXMLExtractionFile(GetLoadState(), extracted.Var()))
        return err;
    if (MgErr err = resolve(path, extracted.Get(), nullptr, nullptr, nullptr))
        return err;
    return OpenHeld(extracted.Get());
}

MgErr XMLFileLocator::CheckFile(RsrcFile_t* archive, int32_t) {
    Close();
    auto const open = GetShellServices().archiveOpenEntryResFile;
    if (!archive || !open || !LocatorNameIsSafe(Identity().GetSimpleName()))
        return fnfErr;
    AutoPath extracted;
    if (MgErr err = MakeXMLExtractionFile(GetLoadState(), extracted.Var()))
        return err;
    if (MgErr err = open(archive, Identity().GetSimpleName(), extracted.Get(), nullptr))
        return err;
    return OpenHeld(extracted.Get());
}

void XMLFileLocator::GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) {
    *a = 329;
    *b = static_cast<int32_t>(TypeCode() & 0xFF);
    *c = 136;
}
