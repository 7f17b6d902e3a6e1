// The error-stop message to a data space's code procedures, guarded against
// unusable code (VI flag 0x10000) and an empty slot.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// Slot 8 (ErrorStop): 2 for unusable code, 1 for an empty slot, else 0
// after the call.
MgErr CodeErrorStopMsg(DataSpace* ds, int32_t node, MgErr err, VirtualInstrument* vi);
