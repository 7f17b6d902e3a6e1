// The set-up of a new clone object from its clone source and its take-down:
// the clone is marked, numbered, given its own copies of the display name
// and extra handle and hung on the source's clone list. Its own data space
// and link object come with the reentrant clone services.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

// 2 when a handle cannot be copied or the source's clone list cannot grow.
MgErr SetUpCloneVI(VirtualInstrument* clone, VirtualInstrument* source, int32_t cNum);
// Drops the source's clone-map entry that parks the clone (the clone kept),
// clears what the clone shares with its source and takes it off the list.
void TakeDownCloneVI(VirtualInstrument* clone);
