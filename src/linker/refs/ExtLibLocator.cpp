#include "linker/refs/ExtLibLocator.h"

#include <string>

#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/locate/LocatorLoadState.h"
#include "manager/app/ExternalCode.h"
#include "manager/files/FileManager.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "objmgr/generic/RCGenLibraries.h"
#include "platform/PlatformFiles.h"

namespace {

// Every component a plain file name, so that the path stays where it says.
bool PlainComponents(Path_t** path) {
    int32_t const depth = FDepth(path);
    for (int32_t i = 0; i < depth; ++i) {
        unsigned char name[256];
        if (FNthName(path, i, name) != mgNoErr || !IsPlainFileName(name))
            return false;
    }
    return depth > 0;
}

// The library at the engine path through the host's loader: 0, 7 when no
// file is there, 43 when it does not load.
MgErr LoadLibraryAt(Path_t** path, MODULE_ID* library) {
    *library = nullptr;
    if (FExists(path) != kFFile)
        return fnfErr;
    UHandle const text = PathToCString(path);
    if (!text)
        return mFullErr;
    std::string host;
    int const mapped = PlatformMapPath(reinterpret_cast<char const*>(*text), &host);
    DSDisposeHandle(text);
    if (mapped != 0)
        return fnfErr;
    *library = VxLoadLibraryFromPath(host.c_str(), 0);
    return *library ? MgErr{mgNoErr} : MgErr{kLocateNeedsPromptErr};
}

}  // namespace

ExtLibLocator::ExtLibLocator(LinkIdentity const& id, LoadState* ls) : FileLocator(id, kLinkObjExtLib, ls, 0) {}

ExtLibLocator::~ExtLibLocator() {
    UnloadExternalLibrary(m_lib);
}

MODULE_ID ExtLibLocator::GetLib() {
    MODULE_ID const lib = m_lib;
    m_lib = nullptr;
    return lib;
}

MgErr ExtLibLocator::LocateFile() {
    // The engine's own library is the program itself, wherever the VI saw it.
    if (NamesTheProgram(Request().GetSimpleName())) {
        UnloadExternalLibrary(GetLib());
        MgErr const err = LoadProgramLibrary(&m_lib);
        SetResults(err == mgNoErr ? kLocateFoundInPlace : kLocateNotFound);
        FinalizeLocateFile(err);
        return err;
    }
    MgErr err = LookForFile();
    SetResults(err == mgNoErr ? kLocateFoundInPlace : kLocateNotFound);
    if (err != mgNoErr && !(LoadFlags() & kLoadQuickLookUp) && LocatorIsKnownMissing(GetLoadState(), Request().GetName()))
        return fnfErr;
    if (err == fnfErr) {
        err = SearchForFile();
        SetResults(err == mgNoErr ? kLocateFoundBySearch : kLocateNotFound);
    }
    if (err == fnfErr && FDepth(Request().GetPath()) != 1) {
        err = LocateFileByName();
        SetResults(err == mgNoErr ? kLocateFoundBySearch : kLocateNotFound);
    }
    if (err == fnfErr || PromptRequested()) {
        err = PromptForFile();
        SetResults(err == mgNoErr ? kLocateFoundBySearch : kLocateNotFound);
    }
    FinalizeLocateFile(err);
    return err;
}

MgErr ExtLibLocator::LoadCandidate(Path_t** path) {
    unsigned char const* const name = Identity().GetSimpleName();
    if (!path || !name || !IsPlainFileName(name) || !PlainComponents(path) ||
        !RCGenLibraryDirAllowed(path, RCGenLibraryOrigin::kOutsideData))
        return fnfErr;
    UnloadExternalLibrary(GetLib());
    SetContextForFetchDll(Identity().GetContext());
    MgErr err = LoadLibraryAt(path, &m_lib);
    SetContextForFetchDll(nullptr);
    if (err != mgNoErr && err != fnfErr)
        err = kLocateNeedsPromptErr;
    return err;
}

MgErr ExtLibLocator::CheckFile(int32_t) {
    return LoadCandidate(Identity().GetPath());
}

MgErr ExtLibLocator::LocateFileByName() {
    unsigned char const* const name = Request().GetSimpleName();
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (!name || !IsPlainFileName(name) || RCGenDriverDirPath(folder.Get()) != mgNoErr ||
        FAppendName(folder.Get(), name) != mgNoErr)
        return fnfErr;
    MgErr err = LoadCandidate(folder.Get());
    if (err == mgNoErr)
        err = SetCandidatePath(folder.Get(), LinkIdentity::kArchiveUnknown);
    return err;
}

void ExtLibLocator::GetPromptOptions(int32_t* a, int32_t* b, int32_t* c) {
    *a = 328;
    *b = 11;
    *c = 135;
}
