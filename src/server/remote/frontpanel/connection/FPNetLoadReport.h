// The net-load and connection-status reports of the remote-panel server:
// arrays of the built-in types 341 (traffic per connection and panel) and
// 342 (who observes which panel with which status since when).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

inline constexpr int32_t kFPNetLoadArrayEntry = 341;
inline constexpr int32_t kFPConnStatusArrayEntry = 342;

// The traffic since `since` of every connection whose IsServer() is the
// flag, into *array.
MgErr FPGetNetLoadData(uint32_t since, UHandle* array, int32_t serverFlag);
// The status of every remote-panel observer of those connections.
MgErr FPGetConnectionStatus(UHandle* array, int32_t serverFlag);
// The remote-panel observers of one VI, in list order; *controller (when
// given) is the index of the one that holds control, else -1.
MgErr FPGetVIConnectionStatus(VirtualInstrument* vi, UHandle* array, int32_t* controller);
