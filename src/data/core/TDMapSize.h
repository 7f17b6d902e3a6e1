// The byte size of a flat descriptor held in a handle, also of a cluster too
// large for its 16-bit size word (0xFFFF there).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// *size receives the size word, or for a cluster whose size word is 0xFFFF
// the offset of its first element plus the sizes of its elements (each
// sized the same way). 1 with size 0 (reported) when such a descriptor is
// not a cluster; 74 with size 0 for a descriptor that does not lie within
// the handle or nests too deep; 1 for null arguments.
MgErr TDMapSize(UHandle flat, uint32_t* size);
