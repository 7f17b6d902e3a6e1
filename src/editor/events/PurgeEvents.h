// The purge predicates of a VI or a data space being disposed: whether a
// queued event refers to it. Called by the queue's purge with its lock
// held: they only read (a match of some messages is reported).
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"

class DataSpace;
class VirtualInstrument;

int32_t PurgeVIEvents(WEvent const* event, VirtualInstrument* vi);
int32_t PurgeDSHeaderEvents(WEvent const* event, DataSpace* dataSpace);

// Marks the queued events of the VI or the data space purged; their number.
int32_t WPurgeVIEvents(VirtualInstrument* vi);
int32_t WPurgeDSHeaderEvents(DataSpace* dataSpace);
