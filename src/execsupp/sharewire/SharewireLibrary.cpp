#include "execsupp/sharewire/SharewireLibrary.h"

#include <mutex>

#include "manager/app/ExternalCode.h"

namespace {

std::mutex s_mutex;
MODULE_ID s_library = nullptr;
SharewireEntryPoints s_entries;

template <class Proc>
MgErr Bind(char const* name, Proc* out) {
    void* entry = nullptr;
    MgErr const err = FindExternalSymbol(name, &s_library, &entry);
    if (err != mgNoErr)
        return err;
    if (!entry)
        return mgNotSupported;
    *out = reinterpret_cast<Proc>(entry);
    return mgNoErr;
}

MgErr BindRequired() {
    SharewireEntryPoints bound;
    MgErr err = Bind("QLSetZBClassCreator", &bound.setClassCreator);
    if (err == mgNoErr)
        err = Bind("QLSWCreateInstance", &bound.createInstance);
    if (err == mgNoErr)
        err = Bind("QLSWTerminateApp", &bound.terminateApp);
    if (err != mgNoErr)
        return err;
    if (Bind("QLGetModuleInfo", &bound.getModuleInfo) != mgNoErr)
        bound.getModuleInfo = nullptr;
    s_entries = bound;
    return mgNoErr;
}

}  // namespace

MgErr SharewireBindLibrary(SharewireEntryPoints* out) {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_library) {
        MgErr const err = LoadExternalLibrary(kSharewireLibraryName, &s_library, nullptr, 0);
        if (err != mgNoErr) {
            s_library = nullptr;
            return err;
        }
    }
    if (!s_entries.createInstance) {
        MgErr const err = BindRequired();
        if (err != mgNoErr)
            return err;
    }
    *out = s_entries;
    return mgNoErr;
}

void SharewireTerminateLibrary() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_entries.terminateApp)
        s_entries.terminateApp();
    s_entries = SharewireEntryPoints{};
    if (s_library)
        UnloadExternalLibrary(s_library);
    s_library = nullptr;
}
