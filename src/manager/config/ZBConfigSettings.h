// The engine's block of configuration settings, as far as the layers built
// so far read it. Boolean settings are 32-bit words.
#pragma once

#include <cstdint>

struct zbConfigRec {
    // Preallocation of VI data: off when 0; on whatever the target says
    // when the override is nonzero.
    int32_t preallocate = 1;
    int32_t preallocateOverride = 0;
    // The default thread count of the execution systems, as configured
    // (-1: each system's own count).
    int32_t defaultThreadCount = -1;
};

extern zbConfigRec gZBConfigSettings;
