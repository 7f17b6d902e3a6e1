#include "support/ProcessZone.h"

#include "manager/MemoryFullInfo.h"
#include "manager/memory.h"

MgErr EnsureProcessZone() {
    if (MgErr const err = MMInitMemFullInfo())
        return err;
    return MemManagerIsInitialized() ? mgNoErr : MemManagerInit(MMSetMemFullInfo);
}
