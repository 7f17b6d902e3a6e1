// The size of a handle for loops that ask per element, without a call.
#pragma once

#include <cstdint>

#include "manager/memory/MemZone.h"
#include "manager/memory/MemoryManager.h"

// The data of h, its size in *size, when h lies in a master block the zone's
// validity check found handles in last, its master pointer is in use and the
// data block it holds names h as its master; null when that is not seen here
// (DSGetHandleSize is then to be asked, which reports an invalid handle). Only
// a handle inside a known master block is read, so a forged one never is.
inline UPtr DSLinkedHandleData(UHandle h, uint32_t* size) {
    MemZoneRec const* const zone = gMemZone;
    return h && zone ? zone->CachedLinkedData(h, size) : nullptr;
}

// DSGetHandleSize, without the call for a handle whose block links back to it.
inline int32_t DSHandleSizeQuick(UHandle h) {
    uint32_t size;
    return DSLinkedHandleData(h, &size) ? static_cast<int32_t>(size) : DSGetHandleSize(h);
}

// DSSetHandleSize growing h within the room its data block has already, for
// an h DSLinkedHandleData gave the data of: the new bytes not cleared. False
// when that cannot be done so (DSSetHandleSize is then to be asked).
inline bool DSGrowLinkedHandleInRoom(UHandle h, uint32_t size) {
    return gMemZone->GrowInRoom(h, size);
}
