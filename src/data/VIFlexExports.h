// The variant to and from the support library's flexible-data packets.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class ZbVariant;

extern "C" {

// The packet of length bytes into the variant.
MgErr VRQFlexToZbVar(unsigned char const* packet, int32_t length, ZbVariant* variant);
// The variant as a packet in a new pointer block, which the caller frees
// with DSDisposePtr.
MgErr ZbVarToVRQFlex(ZbVariant const* variant, UPtr* packet, int32_t* length);

}  // extern "C"
