// Execution systems made at run time: one context and one thread each,
// taken from the pool of lent contexts.
#pragma once

#include <cstdint>

extern "C" {

// The new system's number, or -1 when no context is free or its thread
// does not start.
int32_t StartNewExtraESystem(void);
// Stops the system's thread (waiting a bounded time) and gives its context
// back; 1 for a number that is no extra system.
int32_t StopExtraESystem(int32_t system);

}  // extern "C"
