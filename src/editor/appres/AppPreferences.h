// The preferences read at start-up into the settings record, the base
// layer's table and their globals, and the treatments some of them get.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kNumberStyleList = 11200;
// Booleans the start-up reads itself.
inline constexpr int32_t kRunStartupVIsToken = 46;
inline constexpr int32_t kAllowMultipleInstancesToken = 497;

// The VI server's TCP access list compiled from the settings' entries.
extern UHandle gZBTcpAccessList;

// Reads every preference once; an absent or unreadable key keeps its default.
void ReadAppPreferences();
// Releases the context configuration defaults and the lists of both
// settings records, then compiles the TCP access list from the now empty
// entries, which releases it.
void DisposeSettingsLists();

extern "C" {
// Empties the long string; 1 without one.
MgErr EmptyLStr(int32_t ignored, LStrHandle text);
}
