// Waits of the execution layer: the hard wait of time-critical code, and the
// wait for a data space to be left by every thread.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

class DataSpace;

extern "C" {

// For a context that may not give its thread away (none, time critical with
// "HardWaitTimeCritical", high with "HardWaitVeryHigh"): sleeps until shortly
// before the millisecond time until, spins to it and answers 1. Otherwise 0
// at once.
int32_t RealWait(ExecContext* context, uint32_t from, uint32_t until);

}  // extern "C"

// Sleeps in 10 ms steps while a context runs an element of the data space,
// lifting a background thread that does to normal priority meanwhile.
void WaitForDataSpaceIdle(DataSpace* ds);
