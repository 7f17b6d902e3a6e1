// The preferences the shutdown of a fully started engine writes back: only
// values that differ from what the configuration holds, and only those that
// differ from the compiled default stay in it.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr int32_t kShowStartupDialogToken = 355;
inline constexpr int32_t kRestoreWindowsToken = 335;

// The Boolean key of the token: nothing when it holds current already (the
// read's result), else current written when it differs from the default,
// else the key removed. A token without a key writes nothing.
MgErr WriteBackBoolPreference(int32_t token, int32_t current, int32_t def);
// Tokens 355 and then 335, from the settings and the defaults records.
void SaveChangedPreferences();
