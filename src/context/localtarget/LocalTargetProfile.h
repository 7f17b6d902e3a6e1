// The platform identity the local real-time target reports to hosts and
// clients, which rely on it: one table, whatever the processor this engine
// is built for.
#pragma once

#include <cstdint>

struct LocalTargetProfile {
    int32_t osCode;
    int32_t cpuCode;
    unsigned char osName[16];  // a Pascal string
};

inline constexpr LocalTargetProfile kLocalTargetProfile = {14, 2, "\x07" "VxWorks"};

// The CPU names by CPU code, Pascal strings.
inline constexpr int32_t kCPUNameCount = 9;
extern unsigned char const* const gCPUName[kCPUNameCount];
