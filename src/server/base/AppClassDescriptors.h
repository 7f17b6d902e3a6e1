// The property and method descriptors of the Application class: the type of
// each property by built-in type index, the flags and access of every
// selector, and the parameter tables of the methods that take parameters.
// The remote-administration entries carry flag 0x8 unless the setting
// "server.app.remoteAdminAllowed" clears it at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "server/base/ZBObjRecords.h"

inline constexpr int32_t kAppPropCount = 162;
inline constexpr int32_t kAppMethCount = 195;
inline constexpr int32_t kAppMethBase = 2000;

extern std::array<ZBPropInfo, kAppPropCount> gAppPropInfo;
extern std::array<ZBMethInfo, kAppMethCount> gAppMethInfo;

// The selectors that reconfigure the servers, write configuration or load
// peer-supplied VIs.
std::span<int32_t const> AppRemoteAdminProperties();
std::span<int32_t const> AppRemoteAdminMethods();

// Clears (allowed) or sets flag 0x8 on exactly the remote-administration
// entries.
void SetAppRemoteAdminAllowed(bool allowed);
// Reads "server.app.remoteAdminAllowed" (false when absent) and applies it.
void ApplyAppRemoteAdminSetting();
