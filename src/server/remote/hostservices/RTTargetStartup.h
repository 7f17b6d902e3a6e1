// The host-target step of the engine's start-up: the target's path defaults
// and the application's settings file, then the process-wide remote
// reference mapping when "FPClientAllowed" (default true) is on.
#pragma once

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

struct RTTargetStartupHooks {
    // The target path defaults. Without it: nothing.
    void (*applyTargetPathDefaults)() = nullptr;
    // The application's settings file into the main context's settings.
    // Without it: nothing.
    void (*loadAppSettingsFile)() = nullptr;
    // Makes the remote reference mapping (capacity 32) when it does not
    // exist yet: whether it exists afterwards. Without it: none is made and
    // the step does not fail for it.
    bool (*ensureObjRefMapping)(int capacity) = nullptr;
};

RTTargetStartupHooks& GetRTTargetStartupHooks();
// The entries still empty, as "RTTargetStartupHooks.entry".
HookNames EmptyRTTargetStartupHooks();

inline constexpr int kRTObjRefMappingCapacity = 32;

// 0, or 2 when the mapping could not be made.
MgErr RTTargetStartup();
