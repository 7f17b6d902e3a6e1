#include "panel/load/PlugInDDOBinding.h"

#include <cstddef>
#include <string>

#include "manager/app/ExternalCode.h"
#include "manager/text/StringLStr.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformModules.h"

namespace {

static_assert(offsetof(PlugInDDOBinding, entry) % alignof(void*) == 0, "the entry point is pointer-aligned");

constexpr char kApplicationName[] = "Zembrol";

std::string TextOf(void* handle) {
    auto const h = static_cast<LStr**>(handle);
    int32_t const n = LHStrLen(h);
    return n ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(n)) : std::string();
}

template <class Record>
Record* RecordAt(DSHeader* ds, int32_t offset) {
    if (offset < 0)
        return nullptr;
    auto const address = reinterpret_cast<uintptr_t>(ds) + static_cast<uintptr_t>(offset);
    return address % alignof(Record) == 0 ? reinterpret_cast<Record*>(address) : nullptr;
}

// The library of the engine path, from under the host root.
MgErr LoadPlugInLibrary(std::string const& enginePath, MODULE_ID* library) {
    std::string host;
    if (enginePath.empty() || enginePath.find('\0') != std::string::npos ||
        PlatformMapPath(enginePath.c_str(), &host) != 0)
        return fnfErr;
    *library = VxLoadLibraryFromPath(host.c_str(), 0);
    return *library ? MgErr{mgNoErr} : MgErr{fnfErr};
}

MgErr Bind(PlugInDDONames const& names, void** entry) {
    MODULE_ID library = nullptr;
    if (MgErr err = LoadPlugInLibrary(TextOf(names.libraryPath), &library))
        return err;
    std::string const symbol = TextOf(names.entryName);
    char* bind = nullptr;
    MgErr err = symbol.empty() || moduleSymFind(library, symbol.c_str(), &bind) != OK ? MgErr{kExtCodeSymbolNotFound}
                                                                                      : MgErr{mgNoErr};
    if (err == mgNoErr) {
        void* code = nullptr;
        err = reinterpret_cast<PlugInDDOBindProc>(bind)(kApplicationName, kPlugInDDOVersion, 0, &code,
                                                          static_cast<int32_t>(sizeof code));
        if (err == mgNoErr && !code)
            err = kExtCodeSymbolNotFound;
        if (err == mgNoErr) {
            *entry = code;
            return mgNoErr;
        }
    }
    VxFreeLibrary(library, 0);
    return err;
}

}  // namespace

MgErr PlugInDDOGenCodeCallBack(DSHeader* ds, uintptr_t, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5,
                               int32_t namesOffset, int32_t bindingOffset, uintptr_t a8, uintptr_t a9) {
    PlugInDDONames const* const names = RecordAt<PlugInDDONames>(ds, namesOffset);
    PlugInDDOBinding* const binding = RecordAt<PlugInDDOBinding>(ds, bindingOffset);
    if (!ds || !names || !binding)
        return mgArgErr;
    if (!binding->tried) {
        binding->tried = 1;
        binding->entry = nullptr;
        binding->error = Bind(*names, &binding->entry);
    }
    if (!binding->entry)
        return binding->error;
    return reinterpret_cast<PlugInDDOCodeProc>(binding->entry)(a8, ds, a2, a3, a4, a5, a9);
}
