#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "panel/fpdata/FPLock.h"
#include "server/remote/commands/RTCommandHooks.h"

void InstallRTCommandDCOHooks() {
    // The flags byte of the transfer record at the object's data offset.
    GetRTCommandHooks().setDCOOpFlags = [](DataSpace* ds, int32_t index, uint8_t set, uint8_t clear) {
        DSHeader* const h = ds ? ds->Header() : nullptr;
        DCORecord const* const entry = h ? DCOAt(h, index) : nullptr;
        auto* const record = entry ? static_cast<DCOTransferRecord*>(
                                         DSAddress(h, entry->dataOffset, sizeof(DCOTransferRecord)))
                                   : nullptr;
        if (!record)
            return;
        zb::fpdata::FPLock const lock(record->mutex);
        record->notifyFlags = static_cast<uint8_t>((record->notifyFlags & ~clear) | set);
    };
}
