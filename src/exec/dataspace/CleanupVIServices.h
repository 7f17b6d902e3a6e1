// What the cleanup table asks of VIs and of the development host: purge
// protection and the notices that the cleanups of a data space ran. The layers above install them at start-up;
// until then each gives the answer stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

struct CleanupVIHooks {
    // 0 adds one purge protection, nonzero removes one; 0 on success.
    // Without it: 0, nothing counted.
    HookSlot<MgErr (*)(VirtualInstrument* vi, int32_t release)> setPurgeability{"CleanupVIServices.setPurgeability"};
    // The VI may be purged now. Without it: no.
    HookSlot<bool (*)(VirtualInstrument* vi)> isPurgeable{"CleanupVIServices.isPurgeable"};
    // Posts the purge test to the user-interface loop. Without it: nothing.
    HookSlot<void (*)()> postPurgeTest{"CleanupVIServices.postPurgeTest"};
    // The development host hears that the cleanups of the data space ran
    // (messages 1116 and 1113). Without them: nothing is sent.
    HookSlot<void (*)(DataSpace* ds)> notifyHostDSCleanup{"CleanupVIServices.notifyHostDSCleanup"};
    HookSlot<void (*)(DataSpace* ds)> notifyHostVIIdleCleanup{"CleanupVIServices.notifyHostVIIdleCleanup"};
};

extern CleanupVIHooks gCleanupVIHooks;

// Each with its answer without a service (and for a null VI).
MgErr CleanupSetPurgeability(VirtualInstrument* vi, int32_t release);
bool CleanupIsPurgeable(VirtualInstrument* vi);
void CleanupPostPurgeTest();
void CleanupNotifyHostDS(DataSpace* ds);
void CleanupNotifyHostVIIdle(DataSpace* ds);
