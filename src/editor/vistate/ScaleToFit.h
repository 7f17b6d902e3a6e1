// The scale-to-fit window tool, inert on this target.
#pragma once

#include <cstdint>

class VirtualInstrument;

// Refreshes the scaled window after the VI's state changed: nothing, 0.
int32_t ScaleToFitRefresh(VirtualInstrument* vi);
