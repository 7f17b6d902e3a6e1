// The link object of an external function and its library.
#include <memory>

#include "exec/extfunc/ExtFuncLinkerName.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/locate/CodeLibraries.h"
#include "linker/savable/ExtFuncLinkObj.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "vi/LinkIdentity.h"

static const char _rcsid_[] = "";
namespace {
constexpr char kModule[] = "linker/ExtFuncLibrary";

struct PathFree {
    // The owning pointer's element type is Path_t*, so what it holds is the Path_t** handle
    // itself; FDestroyPath takes the address of a handle, here that of the parameter.
    void operator()(Path_t** path) const { FDestroyPath(&path); }
};
using OwnedPath = std::unique_ptr<Path_t*, PathFree>;

// The library's path: the function's folder and the library's name; an
// empty path when that cannot be made.
OwnedPath LibraryPath(Path_t** functionPath, unsigned char const* library) {
    OwnedPath path(FEmptyPath(nullptr));
    if (!path)
        return path;
    if (!functionPath || FDirName(functionPath, path.get()) != mgNoErr ||
        FAppendName(path.get(), library) != mgNoErr) {
        // The path may be half built here, holding the folder without the library's name, so it is
        // emptied rather than returned as it stands.
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "error manipulating extfunc path";
        FEmptyPath(path.get());
    }
    return path;
}

// The identity with its last segment replaced.
LinkIdentity WithLastSegment(LinkIdentity const& id, unsigned char const* last) {
    CPStrList names;
    // With the last name removed, the insertion at -1 puts the new one at the end: the names A, B
    // become A, last. If a step fails, the identity comes back unchanged.
    if (names.CopyFrom(id.GetName()) != mgNoErr || names.Count() == 0 || names.Remove(names.Count() - 1) != mgNoErr ||
        names.Insert(last, -1) != mgNoErr)
        return id;
    return LinkIdentity(id, names);
}
}  // namespace

ExtLibHooks gExtLibHooks;

LinkObj* LoadExtFuncLinkObj(MgErr* err, LinkIdentity* id, LoadState* ls) {
    MgErr local = mgNoErr;
    // Binding to a local when err is null lets the code below read and write the error without
    // testing the pointer.
    MgErr& error = err ? *err : local;
    error = mgNoErr;
    if (!id || id->IsEmpty()) {
        error = mgArgErr;
        return nullptr;
    }
    unsigned char library[256] = {};
    unsigned char function[256] = {};
    int32_t callConv = 0;
    bool const wildcard = ParseExtFuncLinkerName(id->GetSimpleName(), library, function, &callConv);
    OwnedPath const libPath = LibraryPath(id->GetPath(), library);
    LinkIdentity const libId(library, id->GetContext(), libPath.get(), LinkIdentity::kArchiveUnknown);
    LinkObj* lib = FindExtLibLinkObj(libId, 0);
    if (!lib) {
        auto const make = gExtLibHooks.newExtLibLinkObj.load();
        lib = make ? make(&error, libId, ls) : nullptr;
        if (!lib) {
            // Covers both an empty hook and a hook that gives null without an error, so a null
            // result comes with a nonzero error.
            if (!error)
                error = mgNotSupported;
            return nullptr;
        }
    }
    LinkIdentity const& found = lib->Identity();
    LinkIdentity newId(*id, found.GetPath(), LinkIdentity::kArchiveUnknown);
    unsigned char const* const foundName = found.GetSimpleName();
    // A difference in case alone keeps the function's name. Otherwise the linker name is rebuilt
    // around the found library, with the function, wildcard and calling convention parsed from the
    // old name.
    if (foundName && !PStrCaseEqual(foundName, library)) {
        unsigned char rebuilt[256] = {};
        if (MakeExtFuncLinkerName(rebuilt, foundName, function, wildcard, callConv) == mgNoErr) {
            newId = WithLastSegment(newId, rebuilt);
            if (ls)
                ls->AddReplacement(*id, newId);
        }
    }
    auto* obj = new ExtFuncLinkObj(newId, 0);
    // From here the object is returned even when completion or linking fails, so a non-null result
    // alone does not mean success.
    error = LinkObj::CompleteCreation(obj, ls);
    if (error == mgNoErr) {
        if (auto const link = gExtLibHooks.linkFuncToLib.load())
            error = link(obj, lib);
    }
    return obj;
}
