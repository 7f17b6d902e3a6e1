#include "support/ProcessZone.h"

#include "manager/MemoryFullInfo.h"
#include "manager/memory.h"
#include "manager/thread.h"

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
