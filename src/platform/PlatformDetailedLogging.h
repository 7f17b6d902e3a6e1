// Detailed logging of the run-time: a switch and two values that the
// platform keeps for its own tracing; the engine only passes them on.
#pragma once

#include <cstdint>

extern "C" {

// Stores the switch and its values; 0.
int32_t SetDetailedLogging(int32_t on, int32_t level, int32_t mask);
// What the last call stored.
int32_t GetDetailedLogging(int32_t* level, int32_t* mask);

}  // extern "C"
