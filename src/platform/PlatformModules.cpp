/*
 * Maps module and symbol calls onto the dynamic loader, with the dlopen handle itself serving as
 * the MODULE_ID. Loading records the handle in a mutex-guarded list that symbol look-ups search
 * and unloading counts down. Finding a module by name or address only identifies an object that is
 * already loaded and adds nothing to that list. Failures set an error code through Fail and return
 * null or ERROR.
 */
#include "platform/PlatformModules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <string>
#include <vector>

struct PlatformSymbolTable {};

namespace {

// Has no contents; only its address matters, as the one table that symFindByName accepts.
PlatformSymbolTable s_systemTable;

struct LoadedLibrary {
    void* handle;
    // Loads not yet freed. Each stands for one loader reference, so it must move in step with
    // dlopen and dlclose.
    int32_t loads;
};

// Libraries loaded through VxLoadLibraryFromPath, oldest first. Never
// destroyed, so that late unloads at exit find it intact.
struct LoadedLibraries {
    std::mutex mutex;
    std::vector<LoadedLibrary> libraries;
};

LoadedLibraries& Loaded() {
    static LoadedLibraries* const s_loaded = new LoadedLibraries;
    return *s_loaded;
}

template <typename T>
T Fail(int32_t error, T result) {
    errnoSet(error);
    return result;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    // readlink does not terminate the text, so the length comes from n. A failure gives an empty
    // path, which NameMatches never matches.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Accepts the full path or just its last component: "/opt/app/libx.so" matches "libx.so" but not
// "app/libx.so".
bool NameMatches(std::string const& path, char const* name) {
    if (path.empty())
        return false;
    std::size_t slash = path.rfind('/');
    return path == name || (slash != std::string::npos && path.compare(slash + 1, std::string::npos, name) == 0);
}

// The module of a loaded object: the program (empty path) or a library.
MODULE_ID ModuleOf(char const* libraryPath) {
    bool program = !libraryPath || !*libraryPath;
    // RTLD_NOLOAD keeps the look-up from loading anything: it yields a handle only for a library
    // already in the process, and the same handle its loader got. The program has no path to open,
    // so null stands for it.
    void* handle = program ? dlopen(nullptr, RTLD_LAZY) : dlopen(libraryPath, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    // The object stays loaded by whoever loaded it; the look-up keeps no reference.
    dlclose(handle);
    return reinterpret_cast<MODULE_ID>(handle);
}

struct NameSearch {
    char const* name = nullptr;
    std::string programPath;
    bool first = true;
    bool found = false;
    std::string libraryPath;  // empty for the program
};

// Returning 1 ends the walk, so the first match in loader order wins. The program's own entry
// usually carries an empty name, hence the path taken from ProgramPath.
int VisitObject(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<NameSearch*>(data);
    bool program = search->first;  // the loader lists the program first
    search->first = false;
    std::string path = program ? search->programPath : std::string(info->dlpi_name ? info->dlpi_name : "");
    if (!NameMatches(path, search->name))
        return 0;
    search->found = true;
    search->libraryPath = program ? std::string() : path;
    return 1;
}

}  // namespace

extern "C" SYMTAB_ID const sysSymTbl = &s_systemTable;

extern "C" MODULE_ID moduleFindByName(char const* name) {
    if (!name || !*name)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    NameSearch search;
    search.name = name;
    search.programPath = ProgramPath();
    dl_iterate_phdr(VisitObject, &search);
    if (!search.found)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    return ModuleOf(search.libraryPath.c_str());
}

extern "C" MODULE_ID moduleFindByAddress(void const* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    // The loader leaves l_name empty for the program, which ModuleOf takes to mean just that.
    return ModuleOf(map->l_name);
}

extern "C" STATUS symFindByName(SYMTAB_ID table, char const* name, char** value, SYM_TYPE* type) {
    if (table != sysSymTbl || !value)
        return Fail(S_objLib_OBJ_ID_ERROR, ERROR);
    if (!name || !*name)
        return Fail(S_symLib_SYMBOL_NOT_FOUND, ERROR);
    void* address = nullptr;
    {
        LoadedLibraries& loaded = Loaded();
        std::lock_guard<std::mutex> lock(loaded.mutex);
        // Newest library first, so a later load hides an equal name in an earlier one; the global
        // scope is asked only when none has it. The lock keeps VxFreeLibrary from closing a handle
        // during the walk.
        for (auto it = loaded.libraries.rbegin(); !address && it != loaded.libraries.rend(); ++it)
            address = dlsym(it->handle, name);
    }
    if (!address)
        address = dlsym(RTLD_DEFAULT, name);
    if (!address)
        return Fail(S_symLib_SYMBOL_NOT_FOUND, ERROR);
    *value = static_cast<char*>(address);
    if (type)
        *type = SYM_GLOBAL;
    return OK;
}

extern "C" STATUS moduleSymFind(MODULE_ID module, char const* name, char** value) {
    if (!module || !value)
        return Fail(S_objLib_OBJ_ID_ERROR, ERROR);
    // dlsym on a handle also searches the libraries that module depends on, so the symbol found
    // may lie in one of those.
    void* address = name && *name ? dlsym(reinterpret_cast<void*>(module), name) : nullptr;
    if (!address)
        return Fail(S_symLib_SYMBOL_NOT_FOUND, ERROR);
    *value = static_cast<char*>(address);
    return OK;
}

extern "C" MODULE_ID VxLoadLibraryFromPath(char const* path, int32_t) {
    if (!path || !*path)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    // RTLD_NOW makes unresolved functions fail the load here instead of at their first call;
    // RTLD_GLOBAL offers the symbols to libraries loaded later.
    void* handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        return Fail(S_moduleLib_MODULE_NOT_FOUND, MODULE_ID{nullptr});
    LoadedLibraries& loaded = Loaded();
    std::lock_guard<std::mutex> lock(loaded.mutex);
    auto it = std::find_if(loaded.libraries.begin(), loaded.libraries.end(),
                           [handle](LoadedLibrary const& l) { return l.handle == handle; });
    if (it != loaded.libraries.end()) {
        // dlopen returned the same handle and added a reference, so a library loaded twice stands
        // at 2 and needs two frees. It keeps its old place in the search order.
        ++it->loads;
    } else {
        try {
            loaded.libraries.push_back({handle, 1});
        } catch (std::bad_alloc const&) {
            // Gives back the reference just taken, since without a list entry VxFreeLibrary would
            // refuse the handle.
            dlclose(handle);
            return Fail(S_memLib_NOT_ENOUGH_MEMORY, MODULE_ID{nullptr});
        }
    }
    return reinterpret_cast<MODULE_ID>(handle);
}

// Frees only what the list holds. A module that was merely looked up is refused, because ModuleOf
// kept no reference that could be given back.
extern "C" STATUS VxFreeLibrary(MODULE_ID module, int32_t) {
    void* handle = reinterpret_cast<void*>(module);
    LoadedLibraries& loaded = Loaded();
    std::lock_guard<std::mutex> lock(loaded.mutex);
    auto it = std::find_if(loaded.libraries.begin(), loaded.libraries.end(),
                           [handle](LoadedLibrary const& l) { return l.handle == handle; });
    if (!handle || it == loaded.libraries.end())
        return Fail(S_objLib_OBJ_ID_ERROR, ERROR);
    dlclose(handle);
    if (--it->loads == 0)
        loaded.libraries.erase(it);
    return OK;
}
