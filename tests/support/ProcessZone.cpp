/*
 * Brings the layers up in order: the memory-full record, then the zone given its procedure, then
 * the threads; an error stops the later steps.
 */
#include "support/ProcessZone.h"

#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"

MgErr EnsureProcessZone() {
    if (MgErr const err = MMInitMemFullInfo())
        return err;
    return MemManagerIsInitialized() ? mgNoErr : MemManagerInit(MMSetMemFullInfo);
}

MgErr EnsureStartUpThread() {
    if (MgErr const err = EnsureProcessZone())
        return err;
    ThInit();
    if (!ThIsStartUpThread())
        ThInitStartUpThread();
    return mgNoErr;
}
