// The size of a handle for loops that ask per element, without a call.
#pragma once

#include <cstdint>

#include "manager/memory/MemZone.h"
#include "manager/memory/MemoryManager.h"

// The data size of h when it is a valid handle of the process zone, in a
// master block the validity check found handles in last; -1 when that is not
// known here (DSGetHandleSize is then to be asked).
inline int64_t DSCachedHandleSize(UHandle h) {
    MemZoneRec const* const zone = gMemZone;
    return h && zone && zone->CachedHold(h) == 1 ? int64_t{MemZoneRec::SizeOf(h)} : -1;
}

// True when h is such a handle holding size bytes. False says only that
// DSGetHandleSize is to be asked, which reports an invalid handle.
inline bool DSHandleSizeIs(UHandle h, int32_t size) {
    return DSCachedHandleSize(h) == size;
}

// DSGetHandleSize, without the call for a handle the cached check knows.
inline int32_t DSHandleSizeQuick(UHandle h) {
    int64_t const known = DSCachedHandleSize(h);
    return known >= 0 ? static_cast<int32_t>(known) : DSGetHandleSize(h);
}
