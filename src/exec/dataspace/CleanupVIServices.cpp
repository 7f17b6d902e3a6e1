#include "exec/dataspace/CleanupVIServices.h"

CleanupVIHooks gCleanupVIHooks;

MgErr CleanupSetPurgeability(VirtualInstrument* vi, int32_t release) {
    auto const fn = gCleanupVIHooks.setPurgeability.load();
    return vi && fn ? fn(vi, release) : MgErr{mgNoErr};
}

bool CleanupIsPurgeable(VirtualInstrument* vi) {
    auto const fn = gCleanupVIHooks.isPurgeable.load();
    return vi && fn && fn(vi);
}

void CleanupPostPurgeTest() {
    if (auto const fn = gCleanupVIHooks.postPurgeTest.load())
        fn();
}

void CleanupNotifyHostDS(DataSpace* ds) {
    if (auto const fn = gCleanupVIHooks.notifyHostDSCleanup.load())
        fn(ds);
}

void CleanupNotifyHostVIIdle(DataSpace* ds) {
    if (auto const fn = gCleanupVIHooks.notifyHostVIIdleCleanup.load())
        fn(ds);
}
