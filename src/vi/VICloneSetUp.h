// The set-up of a new clone object from its clone source and its take-down:
// the clone is marked, numbered and hung on the source's clone list. Its own
// data space and link object come with the reentrant clone services.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

// 2 when the source's clone list cannot grow.
MgErr SetUpCloneVI(VirtualInstrument* clone, VirtualInstrument* source, int32_t cNum);
// Takes the clone off its source's list and clears what it shares with it.
void TakeDownCloneVI(VirtualInstrument* clone);
