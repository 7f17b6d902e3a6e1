// Reservation of data spaces and VI trees around a top-level run.
#pragma once

#include <cstdint>

class DataSpace;
class VirtualInstrument;

// Counts the data space's reservation up (reserve non-zero) or down; the
// first reserve and the last real release run the reservation steps (clone
// instances, the code's ReserveUnreserve, the filter key, the VI it was
// cloned from and the sub data spaces). An unreserve at 0 is reported and
// changes nothing. Only for VI types 2, 8, 10, 11, 12 and 13.
void DSReserveUnreserve(DataSpace* ds, int32_t reserve);

// The VI, and its callees when its count becomes 1 (reserve) or 0
// (unreserve).
void ReserveVITree(VirtualInstrument* vi, int32_t flag);
void UnreserveVITree(VirtualInstrument* vi, int32_t flag);

// The release after a top-level run of the data space.
void UnreserveAfterRun(DataSpace* ds);
