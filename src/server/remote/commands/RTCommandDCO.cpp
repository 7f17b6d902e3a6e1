#include <cstdint>

#include "exec/code/CodeProcMessages.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/PanelFlags.h"
#include "linker/vihooks/VIDataSpaceInit.h"
#include "linker/vihooks/VILifeHooks.h"
#include "panel/fpdata/FPLock.h"
#include "server/remote/commands/RTCommandHooks.h"

namespace {

// The mode of the code's default routine that shows the object's value as
// the VI's defaults set it, as the load does for every object.
constexpr int32_t kDfltToObject = 0;

}  // namespace

void InstallRTCommandDCOHooks() {
    RTCommandHooks& hooks = GetRTCommandHooks();
    // The flags byte of the transfer record at the object's data offset.
    hooks.setDCOOpFlags = [](DataSpace* ds, int32_t index, uint8_t set, uint8_t clear) {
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
    // The host's heap number is the panel of the data space: never a
    // pointer, only whether the host shows one. A shown panel needs the
    // update queue its updates go through.
    hooks.attachFPHeap = [](DataSpace* ds, uint32_t heap) {
        if (!ds || !ds->Header())
            return;
        if (heap && ds->Header()->threaded && !ds->Life().updateQueue)
            ds->Life().updateQueue = NewHeapUpdateQueue(kUpdateQueueEntries);
        DSAttachFrontPanel(ds, reinterpret_cast<void*>(uintptr_t{heap}), 0, 0);
    };
    hooks.setDCODefault = [](DataSpace* ds, int32_t index) {
        if (ds && DCOAt(ds->Header(), index))
            CodeDCODfltMsg(ds, index, kDfltToObject);
    };
}
