// Which platform codes name little-endian machines.
#pragma once

#include <cstdint>

extern "C" {

// True for 'i386', 'ux86', 'm386', 'PWNT', 'axwn', 'axlx', 'axdu' and 'ARM '.
bool TargetCPUIsLittleEndian(uint32_t platformCode);

}  // extern "C"
