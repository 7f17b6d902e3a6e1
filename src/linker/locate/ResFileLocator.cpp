/*
 * Opens the file at the candidate identity and accepts it by the qualified name stored inside.
 * Both CheckFile forms first close the file of an earlier check, open the new one into m_file and
 * leave the verdict to CheckNameInFile. An accepted file stays open until GetFile hands it over,
 * another check replaces it or the destructor closes it.
 */
#include "linker/locate/ResFileLocator.h"

#include "context/dirchain/ShellServices.h"
#include "linker/locate/LocateNames.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"

static const char _rcsid_[] = "";
static constexpr char kModule[] = "linker/FileLocator";

namespace {

constexpr MgErr kNoMemoryErr = mFullErr;

}  // namespace

ResFileLocator::~ResFileLocator() {
    CloseFile();
}

void ResFileLocator::CloseFile() {
    if (m_file)
        RCloseFile(m_file);
    m_file = nullptr;
}

RsrcFile_t* ResFileLocator::GetFile() {
    RsrcFile_t* const file = m_file;
    // Forgetting the file passes ownership on; otherwise the destructor would close it under the
    // caller.
    m_file = nullptr;
    return file;
}

MgErr ResFileLocator::CheckFile(int32_t relaxed) {
    CloseFile();
    Path_t** const path = Identity().GetPath();
    MgErr err = mgNoErr;
    if (!LocatorPathIsSafe(path) || FIsEmptyPath(path))
        return fnfErr;
    if (Identity().IsArchiveMember()) {
        auto const resolve = GetShellServices().archiveResolvePath;
        err = resolve ? resolve(path, nullptr, &m_file, nullptr, nullptr) : MgErr{fnfErr};
    } else {
        err = ROpenFile(path, 1, &m_file, nullptr, nullptr);
        // A strict check reports positive open errors as not found, except short memory; negative
        // ones pass unchanged.
        if (!relaxed && err > 0 && err != kNoMemoryErr)
            err = fnfErr;
    }
    if (err != mgNoErr) {
        // Whatever a failed open left here must not reach a later CloseFile.
        m_file = nullptr;
        return err;
    }
    return CheckNameInFile(relaxed);
}

MgErr ResFileLocator::CheckFile(RsrcFile_t* archive, int32_t relaxed) {
    CloseFile();
    auto const open = GetShellServices().archiveOpenEntryResFile;
    if (!archive || !open)
        return fnfErr;
    if (MgErr err = open(archive, Identity().GetSimpleName(), nullptr, &m_file)) {
        m_file = nullptr;
        return err;
    }
    return CheckNameInFile(relaxed);
}

MgErr ResFileLocator::CheckNameInFile(int32_t relaxed) {
    // The stored names go into a copy, so the requested identity is still there to compare with.
    LinkIdentity own = Identity();
    if (MgErr err = ReadLibraryQualifiedName(m_file, &own)) {
        CloseFile();
        return err;
    }
    if (own == Identity())
        return mgNoErr;
    bool const oneSegment = Identity().GetName().Count() == 1;
    // A relaxed request for "A.vi" accepts a file that calls itself a member of a library, since
    // one segment names no library. A request with two segments must match, unless the load is a
    // quick look-up.
    if (!relaxed || !(oneSegment || (LoadFlags() & kLoadQuickLookUp))) {
        CloseFile();
        return fnfErr;
    }
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
        << "Using " << own.GetQualifiedName() << " instead of " << Identity().GetQualifiedName();
    SetCandidate(own);
    return mgNoErr;
}

void ResFileLocator::GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) {
    *a = 329;
    *b = static_cast<int32_t>(TypeCode() & 0xFF);
    *c = 135;
}
