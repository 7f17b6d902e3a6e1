// Opening a VI into a context by its path, running it on open, and the
// clean-up procedures that release it when its top-level run ends.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;
struct Path_t;

// ZBContext::OpenInstrument flags.
inline constexpr int32_t kOpenIgnoreRunWhenOpened = 0x2;
inline constexpr int32_t kOpenShowProgress = 0x4;
inline constexpr int32_t kOpenRun = 0x8;
inline constexpr int32_t kOpenCloseWhenDone = 0x10;
inline constexpr int32_t kOpenNeverRun = 0x20;
inline constexpr int32_t kOpenHoldWhileRunning = 0x200;

// The VI's run-when-opened setting (viFlags).
inline constexpr uint32_t kVIRunWhenOpened = 0x4000;

// The loader's part of ZBContext::OpenInstrument: the path is taken over
// and disposed; a relative path opens by name alone. 7 when nothing was
// loaded.
MgErr OpenInstrumentByPath(ZBContext* context, Path_t** path, VirtualInstrument** vip, int32_t flags);

// Run when a top-level run ends: give back the protection taken for the run
// and purge what is unprotected; close the VI. 1 for no VI. A VI that a live
// remote-debug connection controls keeps its protection unless
// "RTTarget.PurgeStartupAppWhenDone" is set.
MgErr CleanupRemovePurgeability(VirtualInstrument* vi);
MgErr CleanupCloseVI(VirtualInstrument* vi);

// Whether a live remote-debug connection controls the VI. Until one is set:
// none does.
void SetStartupVIDebugCheck(bool (*controlled)(VirtualInstrument* vi));

// Installs OpenInstrumentByPath into the context layer's hook.
void InstallVIOpenByPath();
