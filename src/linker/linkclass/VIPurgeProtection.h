// Purge protection of VIs: a count on the VI that keeps it in memory while
// nonzero. The count is the only VI field changed from several threads: it
// changes atomically and is compared under gPurgeMutex.
#pragma once

#include <cstdint>

#include "manager/report/ThMutex.h"

class VirtualInstrument;

// The program mutex under which the count is compared; made on first use.
ThMutex PurgeMutex();

// purgeable nonzero gives one protection back, 0 adds one; the new count.
// A count that would go negative, or an increment that wraps, is reported
// at level 2 and fixed up.
int32_t SetPurgeability(VirtualInstrument* vi, int32_t purgeable);
// 1 when the count is 0.
int32_t IsUnprotected(VirtualInstrument* vi);
// With a link object its purge test; otherwise not for a proxy caller
// without viFlags4 0x4000000, a VI with live VI references, a protected VI
// or one whose viFlags3 has 0x1000.
bool IsPurgeable(VirtualInstrument* vi);
// Gives every protection back (after removing the VI's cleanup entries of
// mode 7); a clone is reported and left alone.
void DropAllPurgeProtection(VirtualInstrument* vi);
