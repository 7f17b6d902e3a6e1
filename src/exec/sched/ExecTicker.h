// The time-slice ticker: run on the countdown thread at every tick, it tells
// running code to yield by counting the contexts' yield countdowns down.
#pragma once

#include <cstdint>

// Every running element yields at its next check when set (the reset's
// request); the next tick clears it.
void SetResetBO(int32_t value);
int32_t GetResetBO();

// Each tick once the systems are up: with the reset request, every yield
// countdown becomes 0. Otherwise, for each run queue whose first context
// runs (and, with the hard-wait settings, is not time critical or high),
// the countdowns above 0 of at most w of its contexts are counted down,
// round robin from the tick's context, w being its queued and resting
// elements plus one for pending occurrence work, at most its thread count.
void ExecBreakOutRoutine();
