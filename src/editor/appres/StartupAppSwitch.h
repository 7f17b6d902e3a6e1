// Whether the start-up application is to run: the platform's no-application
// switch and the Boolean of token 243.
#pragma once

#include <cstdint>

#include "platform/PlatformNoApp.h"

inline constexpr int32_t kStartupAppEnabledToken = 243;

// The Boolean of the token (off when absent).
bool CfgTokenBoolean(int32_t token, bool fallback);
bool IsStartupAppDisabled();
