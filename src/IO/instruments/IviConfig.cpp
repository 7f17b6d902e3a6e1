#include "IO/instruments/IviConfig.h"

#include <atomic>
#include <mutex>

#include "manager/app/ExternalCode.h"

namespace {

enum IviIniEntry : int32_t {
    kOpenIniFile, kCloseIniFile, kConfigurationChanged, kReloadConfiguration, kGetNthLogicalName,
    kGetNumberOfLogicalNames, kGetLogicalNameVI, kGetVIDriver, kGetDriverClass, kGetDriverPrefix,
    kFirstOptional,
    kGetNextVisaName = kFirstOptional, kGetNumberOfVisaNames, kCloseVisaNameList,
    kGetNumberOfModularInstruments, kGetModularInstrumentName, kGetModularInstrumentClass,
    kGetModularInstrumentPrefix, kIviIniEntryCount
};

constexpr char const* kNames[kIviIniEntryCount] = {
    "IviIni_OpenIniFile", "IviIni_CloseIniFile", "IviIni_ConfigurationChanged", "IviIni_ReloadConfiguration",
    "IviIni_GetNthLogicalName", "IviIni_GetNumberOfLogicalNames", "IviIni_GetLogicalNameVI", "IviIni_GetVIDriver",
    "IviIni_GetDriverClass", "IviIni_GetDriverPrefix", "IviIni_GetNextVisaName", "IviIni_GetNumberOfVisaNames",
    "IviIni_CloseVisaNameList", "IviIni_GetNumberOfModularInstruments", "IviIni_GetModularInstrumentName",
    "IviIni_GetModularInstrumentClass", "IviIni_GetModularInstrumentPrefix",
};

std::mutex& ConfigRights() {
    static std::mutex* const s_mutex = new std::mutex;
    return *s_mutex;
}

MODULE_ID s_library = nullptr;
std::atomic<void*> s_procs[kIviIniEntryCount] = {};

void Unbind() {
    for (std::atomic<void*>& proc : s_procs)
        proc.store(nullptr);
    if (s_library)
        UnloadExternalLibrary(s_library);
    s_library = nullptr;
}

template <class... Args>
using Proc = int32_t (*)(Args...);

// The entry's function called with the arguments; unbound: none.
template <class... Args>
bool Call(IviIniEntry entry, int32_t* result, Args... args) {
    auto const proc = reinterpret_cast<Proc<Args...>>(s_procs[entry].load());
    if (!proc)
        return false;
    *result = proc(args...);
    return true;
}

// A wrapper of a required or VISA-name function: the library loaded first.
template <class... Args>
int32_t Loaded(IviIniEntry entry, int32_t unbound, Args... args) {
    if (int32_t const loaded = IviConfigLoad())
        return loaded;
    int32_t result = unbound;
    Call(entry, &result, args...);
    return result;
}

// A wrapper of a modular-instrument function: the library is not loaded
// for it; unbound, kIviConfigNotLoaded.
template <class... Args>
int32_t IfLoaded(IviIniEntry entry, Args... args) {
    int32_t result = kIviConfigNotLoaded;
    Call(entry, &result, args...);
    return result;
}

}  // namespace

extern "C" {

int32_t IviConfigLoad(void) {
    std::lock_guard<std::mutex> const lock(ConfigRights());
    if (s_library)
        return 0;
    if (LoadExternalLibrary(kIviConfigLibrary, &s_library, nullptr, 0) != mgNoErr || !s_library) {
        s_library = nullptr;
        return kIviConfigNotLoaded;
    }
    for (int32_t i = 0; i < kIviIniEntryCount; ++i) {
        void* proc = nullptr;
        if (FindExternalSymbol(kNames[i], &s_library, &proc) != mgNoErr && i < kFirstOptional) {
            Unbind();
            return kIviConfigIncomplete;
        }
        s_procs[i].store(proc);
    }
    return 0;
}

void IviConfigUnload(void) {
    std::lock_guard<std::mutex> const lock(ConfigRights());
    Unbind();
}

int32_t IviCfgOpenIniFile(char const* file, uint32_t* handle) {
    return Loaded(kOpenIniFile, 0, file, handle);
}
int32_t IviCfgCloseIniFile(uint32_t handle) {
    return Loaded(kCloseIniFile, 0, handle);
}
int32_t IviCfgConfigurationChanged(uint32_t handle, int32_t* changed) {
    return Loaded(kConfigurationChanged, 0, handle, changed);
}
int32_t IviCfgReloadConfiguration(uint32_t handle) {
    return Loaded(kReloadConfiguration, 0, handle);
}
int32_t IviCfgGetNthLogicalName(uint32_t handle, int32_t index, int32_t size, char* name) {
    return Loaded(kGetNthLogicalName, 0, handle, index, size, name);
}
int32_t IviCfgGetNumberOfLogicalNames(uint32_t handle, int32_t* count) {
    if (count)
        *count = 0;
    return Loaded(kGetNumberOfLogicalNames, 0, handle, count);
}
int32_t IviCfgGetLogicalNameVI(uint32_t handle, char const* logicalName, int32_t size, char* vi) {
    return Loaded(kGetLogicalNameVI, 0, handle, logicalName, size, vi);
}
int32_t IviCfgGetVIDriver(uint32_t handle, char const* vi, int32_t size, char* driver) {
    return Loaded(kGetVIDriver, 0, handle, vi, size, driver);
}
int32_t IviCfgGetDriverClass(uint32_t handle, char const* driver, int32_t size, char* driverClass) {
    return Loaded(kGetDriverClass, 0, handle, driver, size, driverClass);
}
int32_t IviCfgGetDriverPrefix(uint32_t handle, char const* driver, int32_t size, char* prefix) {
    return Loaded(kGetDriverPrefix, 0, handle, driver, size, prefix);
}
int32_t IviCfgGetNextVisaName(uint32_t list, int32_t size, char* name) {
    return Loaded(kGetNextVisaName, 0, list, size, name);
}
int32_t IviCfgGetNumberOfVisaNames(uint32_t handle, uint32_t* list, int32_t* count) {
    if (count)
        *count = 0;
    return Loaded(kGetNumberOfVisaNames, 0, handle, list, count);
}
int32_t IviCfgCloseVisaNameList(uint32_t list) {
    return Loaded(kCloseVisaNameList, static_cast<int32_t>(list), list);
}
int32_t IviCfgGetNumberOfModularInstruments(uint32_t handle, char const* driver, int32_t* count) {
    if (count)
        *count = 0;
    return IfLoaded(kGetNumberOfModularInstruments, handle, driver, count);
}
int32_t IviCfgGetModularInstrumentName(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                       char* name) {
    return IfLoaded(kGetModularInstrumentName, handle, driver, index, size, name);
}
int32_t IviCfgGetModularInstrumentClass(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                        char* name) {
    return IfLoaded(kGetModularInstrumentClass, handle, driver, index, size, name);
}
int32_t IviCfgGetModularInstrumentPrefix(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                         char* name) {
    return IfLoaded(kGetModularInstrumentPrefix, handle, driver, index, size, name);
}

}  // extern "C"
