/*
 * Removes optional resources from a VI's file and gives fixed answers to the save-preparation
 * calls. A missing resource counts as success, so callers can ask for removal without checking
 * first.
 */
#include "vi/VISaveSupport.h"

#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcErrors.h"

int32_t gSaveBackIntoOriginalFile = 1;

MgErr RemoveResourceIfPresent(RsrcFile_t* file, uint32_t type, int32_t id) {
    UHandle h = nullptr;
    MgErr const err = RGet(file, type, id, &h);
    if (err == rNotFound)
        return mgNoErr;
    if (err != mgNoErr)
        return err;
    // The data stay the file's until the removal hands them over.
    MgErr const removed = RRemove(h, file);
    if (removed == mgNoErr)
        DSDisposeHandle(h);
    return removed;
}

MgErr SaveVIPrepare(VirtualInstrument*, int32_t) {
    return mgNoErr;
}

MgErr SaveVIPrepareResult(VirtualInstrument*, int32_t, int32_t* result) {
    if (result)
        *result = 0;
    return mgNoErr;
}

// The 6 is the bit's position: 0x40 is 1 shifted left by 6, so 0x3F gives true and 0x7F false.
bool IsSaveFlag6Clear(uint32_t flags) {
    return (flags & 0x40) == 0;
}
