// Whether a VI can be debugged: its debug-capable state bit, which for a
// reentrant VI counts only where reentrant VIs may be debugged.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"

class VirtualInstrument;

// The 16-bit reentrant-debugging setting of the code-generation settings,
// which their owner installs; negative allows debugging reentrant VIs.
// Without it: 8, the value the settings start with.
extern HookSlot<int16_t (*)()> gReentrantDebugSetting;

bool VIIsDebugCapable(VirtualInstrument const* vi);
