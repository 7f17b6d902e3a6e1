// The table of base settings that other managers read by index: compiled-in
// defaults and the live copy the manager initialisation fills from them (the
// application start-up then overwrites values from keys).
#pragma once

#include <cstdint>

inline constexpr int32_t kMGConfigSettingsCount = 48;

extern int32_t const gMGConfigDefaults[kMGConfigSettingsCount];
extern int32_t gMGConfigSettings[kMGConfigSettingsCount];
