// The GPIB time-out steps: 18 standard steps from none to 1000 s, one of
// them selected for the engine's life.
#pragma once

#include <cstdint>

inline constexpr int32_t kGpibTimeoutSteps = 18;
// Asks for the selected step's milliseconds without changing it.
inline constexpr uint32_t kGpibTimeoutQuery = 0xFFFFFFFF;

extern uint32_t const gTimeOutBoundaries[kGpibTimeoutSteps];

extern "C" {

// Selects the first step of at least the time (17 above 1000 s); the
// previous step's milliseconds.
uint32_t SetGPIBTimeout(uint32_t milliseconds);

}  // extern "C"
