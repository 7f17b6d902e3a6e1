/*
 * Gives the thread manager three separate allocation trackers and the variant layer a fourth.
 */
#include "app/launcher/LeakTrackers.h"

#include "data/variant/ZbVariant.h"
#include "manager/memory/AllocTracker.h"
#include "manager/threads/ThreadManager.h"

void InstallLeakTrackers() {
    ThSetAllocTrackers(NewAllocTracker(), NewAllocTracker(), NewAllocTracker());
    InstallZbVariantTracker(NewAllocTracker());
}
