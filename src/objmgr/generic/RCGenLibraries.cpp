/*
 * Turns engine paths into lists of components and compares these lists to decide whether a library
 * may load. Registrations add folders to a shared, mutex-guarded list, and the load and the folder
 * check test against a copy of that list plus the driver folder. Paths are resolved before they
 * are split, so that stored folders and tested paths have the same form. A folder must therefore
 * be added before a library in it is requested.
 */
#include "objmgr/generic/RCGenLibraries.h"

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "manager/app/ExternalCode.h"
#include "manager/app/LibExtensions.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "objmgr/core/ObjMgrServices.h"
#include "platform/PlatformFiles.h"

static const char _rcsid_[] = "";

namespace {

// A Pascal string: the octal 020 is the length 16 of the text after it, so the two must change
// together.
constexpr unsigned char kDriverDirKey[] = "\020GenericDriverDir";

using Components = std::vector<std::string>;

// Appends to out and may leave part of the path there on failure, so callers use the list only
// when the result is true. A null or relative path and an empty component give false.
bool ComponentsOf(Path_t** path, Components* out) {
    if (!path || !FIsAbsPath(path))
        return false;
    int32_t const depth = FDepth(path);
    for (int32_t i = 0; i < depth; ++i) {
        unsigned char name[256];
        if (FNthName(path, i, name) != mgNoErr || name[0] == 0)
            return false;
        out->emplace_back(reinterpret_cast<char const*>(name + 1), name[0]);
    }
    return true;
}

// Compares whole components, case included: {a, bc} is not inside {a, b}, although the text
// "/a/bc" starts with "/a/b".
bool Inside(Components const& path, Components const& folder) {
    if (path.size() < folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (path[i] != folder[i])
            return false;
    return true;
}

struct AllowedDirs {
    std::mutex mutex;
    std::vector<Components> folders;
};

AllowedDirs& Allowed() {
    // Allocated once and never deleted, so the list and its mutex stay usable while static objects
    // are being destroyed.
    static AllowedDirs* const s_allowed = new AllowedDirs;
    return *s_allowed;
}

// A copy of the path with its pseudo-path elements resolved by the layer
// that knows them; the copy as it is without that layer.
Path_t** ResolvedCopy(Path_t** path) {
    Path_t** copy = FEmptyPath(nullptr);
    if (!copy || FPathCpy(copy, path) != mgNoErr) {
        FDestroyPath(&copy);
        return nullptr;
    }
    if (auto resolve = GetObjMgrServices().resolvePseudoPath)
        resolve(copy);
    return copy;
}

// The order here is the search order of RCGenLoadLibrary: the driver folder first, then the
// registered folders, oldest first. A driver folder that cannot be worked out is left out without
// an error.
std::vector<Components> AllowedFolders(RCGenLibraryOrigin origin) {
    std::vector<Components> folders;
    AutoPath driver(FEmptyPath(nullptr));
    Components names;
    if (driver.Get() && RCGenDriverDirPath(driver.Get()) == mgNoErr && ComponentsOf(driver.Get(), &names))
        folders.push_back(std::move(names));
    if (origin == RCGenLibraryOrigin::kCode) {
        AllowedDirs& allowed = Allowed();
        // The list is copied under the lock, which ends with this block. Libraries are thus loaded
        // without it, and start-up code in one of them can call RCGenAllowLibraryDir without a
        // deadlock.
        std::lock_guard<std::mutex> lock(allowed.mutex);
        folders.insert(folders.end(), allowed.folders.begin(), allowed.folders.end());
    }
    return folders;
}

bool AllowedFor(Components const& path, RCGenLibraryOrigin origin) {
    for (Components const& folder : AllowedFolders(origin))
        if (Inside(path, folder))
            return true;
    return false;
}

// Joins the components to an engine path, {a, b, x} giving "/a/b/x", and maps it to the host's
// form. Null means that either the mapping or the load failed.
MODULE_ID LoadAt(Components const& names) {
    std::string engine;
    for (std::string const& n : names)
        engine += "/" + n;
    std::string host;
    if (PlatformMapPath(engine.c_str(), &host) != 0)
        return nullptr;
    return VxLoadLibraryFromPath(host.c_str(), 0);
}

void ReportRefused(Path_t** path) {
    DebugStream("objmgr/RCGenLibraries", __LINE__, _rcsid_, kDWarnInternal)
        << "Library outside the allowed folders not loaded: " << path;
}

}  // namespace

MgErr RCGenDriverDirPath(Path_t** folder) {
    AutoPath fallback(FEmptyPath(nullptr));
    AutoPath driver;
    if (!folder || !fallback.Get())
        return mFullErr;
    // The system folder is worked out first because FCfgDirPath takes it as the default for the
    // key.
    if (MgErr err = FSystemDirPath(fallback.Get()))
        return err;
    if (MgErr err = FCfgDirPath(kDriverDirKey, driver.Var(), fallback.Get()))
        return err;
    return FPathCpy(folder, driver.Get());
}

MgErr RCGenSetLibExtension(unsigned char* name) {
    if (!name)
        return mgArgErr;
    int32_t index = -1;
    FindLibExtension(reinterpret_cast<char const*>(name + 1), name[0], &index);
    if (index >= 0 && index != kLibExtTargetModule)
        return ReplaceLibExtension(name, kLibExtPlatform);
    // Reached when no extension is replaced. A name of 255 characters is refused here too, so both
    // ways keep the same limit.
    return name[0] >= 255 ? MgErr{mFullErr} : MgErr{mgNoErr};
}

MgErr RCGenAllowLibraryDir(Path_t** folder) {
    AutoPath resolved(folder ? ResolvedCopy(folder) : nullptr);
    // Tells a failed copy (2) from a null folder, which goes on to ComponentsOf and ends as an
    // argument error (1).
    if (folder && !resolved.Get())
        return mFullErr;
    try {
        Components names;
        if (!ComponentsOf(resolved.Get(), &names))
            return mgArgErr;
        AllowedDirs& allowed = Allowed();
        std::lock_guard<std::mutex> lock(allowed.mutex);
        // Adding a folder again succeeds without a second entry, so repeated registrations neither
        // grow the list nor repeat searches.
        for (Components const& f : allowed.folders)
            if (f == names)
                return mgNoErr;
        allowed.folders.push_back(std::move(names));
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

bool RCGenLibraryDirAllowed(Path_t** folder, RCGenLibraryOrigin origin) {
    AutoPath resolved(folder ? ResolvedCopy(folder) : nullptr);
    Components names;
    return ComponentsOf(resolved.Get(), &names) && AllowedFor(names, origin);
}

MODULE_ID RCGenLoadLibrary(Path_t** path, RCGenLibraryOrigin origin) {
    AutoPath resolved(path ? ResolvedCopy(path) : nullptr);
    unsigned char name[256];
    // The name is checked before anything else because it is later appended to each allowed
    // folder.
    if (!resolved.Get() || FNamePtr(resolved.Get(), name) != mgNoErr || !IsPlainFileName(name))
        return nullptr;
    try {
        Components names;
        bool const valid = ComponentsOf(resolved.Get(), &names);
        // A path of one component is a bare name without a folder to check, so it goes straight to
        // the search below. A longer one must be allowed as a whole; a refusal ends the call and
        // does not fall back to the name.
        if (FDepth(resolved.Get()) > 1) {
            if (!valid || !AllowedFor(names, origin)) {
                ReportRefused(resolved.Get());
                return nullptr;
            }
            if (MODULE_ID library = LoadAt(names))
                return library;
        }
        std::string const file(reinterpret_cast<char const*>(name + 1), name[0]);
        // Each folder is taken by value because the file name is appended to it.
        for (Components folder : AllowedFolders(origin)) {
            folder.push_back(file);
            if (MODULE_ID library = LoadAt(folder))
                return library;
            // For ".x.so" the second try is "x.so". The size test keeps a lone "." from becoming
            // an empty name.
            if (file.size() > 1 && file[0] == '.') {
                folder.back() = file.substr(1);
                if (MODULE_ID library = LoadAt(folder))
                    return library;
            }
        }
    } catch (std::bad_alloc const&) {
    }
    return nullptr;
}
