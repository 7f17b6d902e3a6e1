// The kinds of targets and their names.
#pragma once

#include <cstdint>

enum DeviceClass : int32_t {
    kDeviceLocalHost = 0,
    kDeviceRT = 1,
    kDeviceFPGA = 2,
    kDevicePDA = 3,
    kDeviceEmbedded = 4,
    kDeviceDSP = 5,
    kDeviceXJ = 6,
    kDeviceCustom = 7
};

inline constexpr int32_t kDeviceTypeCount = 8;
inline constexpr int32_t kDeviceTypeNameSize = 32;

// One entry per kind: a Pascal string, zero-filled to 32 bytes.
extern unsigned char const gDeviceTypeNames[kDeviceTypeCount][kDeviceTypeNameSize];

// The name of the kind; any kind outside 0..6 is "Custom".
unsigned char const* GetDeviceTypeName(DeviceClass kind);
