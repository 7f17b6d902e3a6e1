// Whether the start-up application is to run: the platform's no-application
// switch and the Boolean of token 243.
#pragma once

#include <cstdint>

inline constexpr int32_t kStartupAppEnabledToken = 243;

// The platform's no-application switch: never set on this target.
int32_t NoAppEnabled();
// The Boolean of the token (off when absent).
bool CfgTokenBoolean(int32_t token, bool fallback);
bool IsStartupAppDisabled();
