// The four-character platform code of a peer from the operating-system and
// processor kinds it names (a host's greeting, for example).
#pragma once

#include <cstdint>

extern "C" {

// 'i386', 'ux86', 'm386', 'sprc', 'ARM ', 'POWE' or 'POWX'; 0 for any other
// pair or a zero kind.
uint32_t PlatformCodeFromOSAndCPU(int32_t osKind, int32_t cpuKind);

}  // extern "C"
