// The name shown for an instance VI.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

// A Pascal name replaces the VI's display name (the handle made or resized;
// 2 when it cannot be made, the memory manager's error when it cannot grow);
// null drops it. Nothing changes for an equal name, or null without one;
// *changed (when given) becomes 1 when something did.
MgErr SetDisplayName(VirtualInstrument* vi, unsigned char const* name, int32_t* changed);
