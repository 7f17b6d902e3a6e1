// The preparation of a data space before its first run, and the chain of a
// VI's data spaces: the main one (dataBlock) first, then a proxy callee's
// parallel data spaces and the data spaces of clones (which hang off the
// clone source), linked through the headers' next-data-space field.
#pragma once

#include <cstdint>

class DataSpace;
class VirtualInstrument;

// Entries of a new front-panel update queue.
inline constexpr int32_t kUpdateQueueEntries = 16;

// Header fields, run queues and rights, code reference, tag and occurrence;
// a parallel data space or a clone's is chained behind the main one and
// shares its update queue or first block. Reports a data space without a VI.
void InitDataSpace(DataSpace* ds);
// 1 when the data space is in the VI's chain.
int32_t IsDataSpaceOfVI(VirtualInstrument* vi, DataSpace* ds);
// The unique id the next data space gets (1 at start).
uint32_t NextDataSpaceUniqueID();
