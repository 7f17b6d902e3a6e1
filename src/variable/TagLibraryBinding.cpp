#include "variable/TagLibraryBinding.h"

#include <cstring>
#include <string>

#include "manager/app/LibExtensions.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformModules.h"

namespace {

// Drive, folders and file, in order; a drive names the volume.
constexpr char const* kTagLibraryPathParts[] = {"c:", "ql-rt", "system", "qltagzb.dll"};

std::string EngineText(Path_t** path) {
    UHandle const text = PathToCString(path);
    if (!text)
        return {};
    std::string const out(reinterpret_cast<char const*>(*text));
    DSDisposeHandle(text);
    return out;
}

}  // namespace

char const* const TagLibraryBinding::kEntryNames[kEntryCount] = {
    "ql_tagger_zb_fpb_Initialize", "ql_tagger_zb_fpb_Finalize", "ql_tagger_zb_fpb_Connect",
    "ql_tagger_zb_fpb_Write",      "ql_tagger_zb_fpb_Disconnect",
};

Path_t** TagLibraryPath() {
    AutoPath path(FEmptyPath(nullptr));
    if (!path.Get())
        return nullptr;
    for (char const* part : kTagLibraryPathParts) {
        std::string name(part);
        if (!name.empty() && name.back() == ':')
            name.pop_back();
        if (FAppendCStrName(path.Get(), name.c_str()) != mgNoErr)
            return nullptr;
    }
    char file[256] = {};
    std::strncpy(file, kTagLibraryPathParts[3], sizeof file - 1);
    if (SetLibExtension(file, path.Get(), false) != mgNoErr)
        return nullptr;
    Path_t** const out = path.Get();
    *path.Var() = nullptr;
    return out;
}

MODULE_ID LoadTagLibraryModule() {
    AutoPath path(TagLibraryPath());
    MODULE_ID module = nullptr;
    if (!path.Get() || LoadExternalLibraryFromPath(path.Get(), &module, nullptr, 0) != mgNoErr)
        return nullptr;
    return module;
}

TagSharedLibrary::TagSharedLibrary(Path_t** path) {
    std::string host;
    std::string const engine = path ? EngineText(path) : std::string();
    if (!engine.empty() && PlatformMapPath(engine.c_str(), &host) == 0)
        m_module = VxLoadLibraryFromPath(host.c_str(), 0);
    if (!m_module)
        m_openErr = fnfErr;
}

TagSharedLibrary::~TagSharedLibrary() {
    if (m_module)
        VxFreeLibrary(m_module, 0);
}

void* TagSharedLibrary::getFunctionPointer(char const* name, MgErr* err) const {
    void* entry = nullptr;
    *err = m_module ? FindExternalSymbol(name, &m_module, &entry) : m_openErr;
    return *err ? nullptr : entry;
}

TagLibraryBinding::TagLibraryBinding()
    : m_moduleHandle(LoadTagLibraryModule()), m_library(AutoPath(TagLibraryPath()).Get()) {
    for (int i = 0; i < kEntryCount && !m_lookupErr; ++i)
        m_entries[i] = reinterpret_cast<EntryPoint>(m_library.getFunctionPointer(kEntryNames[i], &m_lookupErr));
}

TagLibraryBinding::~TagLibraryBinding() {
    UnloadExternalLibrary(m_moduleHandle);
}
