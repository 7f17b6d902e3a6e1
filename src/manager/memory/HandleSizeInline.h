// The size check of a handle for loops that ask per element, without a call.
#pragma once

#include <cstdint>

#include "manager/memory/MemZone.h"
#include "manager/memory/MemoryManager.h"

// True when h is a valid handle of the process zone, in a master block the
// validity check found handles in last, holding size bytes. False says only
// that DSGetHandleSize is to be asked, which reports an invalid handle.
inline bool DSHandleSizeIs(UHandle h, int32_t size) {
    MemZoneRec const* const zone = gMemZone;
    return h && zone && zone->CachedHold(h) == 1 && static_cast<int32_t>(MemZoneRec::SizeOf(h)) == size;
}
