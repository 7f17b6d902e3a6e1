// The engine's version word, and the oldest version whose files it takes as
// its own. Version words compare unsigned: a larger word is newer.
#pragma once

#include <cstdint>

inline constexpr uint32_t kZBEngineVersion = 0x08208002;
inline constexpr uint32_t kZBOldestCompatibleVersion = 0x08208000;
