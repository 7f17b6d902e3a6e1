// The IVI configuration library "iviconfig_zb.dll", loaded on first use
// with its ten required and seven optional "IviIni_" functions, and one
// wrapper per function that passes its arguments through. Lists and files
// are the library's handles. No engine operation calls these.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr char kIviConfigLibrary[] = "iviconfig_zb.dll";
inline constexpr int32_t kIviConfigNotLoaded = -1;
inline constexpr int32_t kIviConfigIncomplete = -2;

extern "C" {

// 0 once loaded; -1 when the library does not load, -2 when a required
// function is missing (the library unloaded again).
int32_t IviConfigLoad(void);
// Unloads the library (at shutdown).
void IviConfigUnload(void);

int32_t IviCfgOpenIniFile(char const* file, uint32_t* handle);
int32_t IviCfgCloseIniFile(uint32_t handle);
int32_t IviCfgConfigurationChanged(uint32_t handle, int32_t* changed);
int32_t IviCfgReloadConfiguration(uint32_t handle);
int32_t IviCfgGetNthLogicalName(uint32_t handle, int32_t index, int32_t size, char* name);
int32_t IviCfgGetNumberOfLogicalNames(uint32_t handle, int32_t* count);
int32_t IviCfgGetLogicalNameVI(uint32_t handle, char const* logicalName, int32_t size, char* vi);
int32_t IviCfgGetVIDriver(uint32_t handle, char const* vi, int32_t size, char* driver);
int32_t IviCfgGetDriverClass(uint32_t handle, char const* driver, int32_t size, char* driverClass);
int32_t IviCfgGetDriverPrefix(uint32_t handle, char const* driver, int32_t size, char* prefix);
// Optional: 0 when unbound (closing the list then gives the list back).
int32_t IviCfgGetNextVisaName(uint32_t list, int32_t size, char* name);
int32_t IviCfgGetNumberOfVisaNames(uint32_t handle, uint32_t* list, int32_t* count);
int32_t IviCfgCloseVisaNameList(uint32_t list);
// Optional, never loading the library: -1 when unbound.
int32_t IviCfgGetNumberOfModularInstruments(uint32_t handle, char const* driver, int32_t* count);
int32_t IviCfgGetModularInstrumentName(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                       char* name);
int32_t IviCfgGetModularInstrumentClass(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                        char* name);
int32_t IviCfgGetModularInstrumentPrefix(uint32_t handle, char const* driver, int32_t index, int32_t size,
                                         char* name);

}  // extern "C"
