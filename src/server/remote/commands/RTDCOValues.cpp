/*
 * Walks the data space's objects by index, passes each one that qualifies to ReadDCOTransferData,
 * and with send hands its index to the scheduleDCOUpdate hook when one is installed.
 * SendAllDCOValues is the command entry: it runs the walk with send on and force off.
 */
#include "server/remote/commands/RTDCOValues.h"

#include "exec/dataspace/DataSpace.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/FPLock.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/commands/RTCommandHandlers.h"

namespace fp = zb::fpdata;

namespace {

bool PanelOwesValue(fp::DCOView const& v) {
    fp::FPLock const lock(v.record->mutex);
    return v.record->pendingForPanel != 0;
}

}  // namespace

void RTSendAllDCOValues(VirtualInstrument* vi, DataSpace* ds, bool send, bool force) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!vi || !h)
        return;
    auto const schedule = GetRTCommandHooks().scheduleDCOUpdate;
    for (int32_t i = 0; i < h->dcoCount; ++i) {
        fp::DCOView v;
        if (!fp::ViewDCO(h, i, &v))
            continue;
        // Without force, kThreadedApp is tested first, so an unthreaded build skips the object
        // without taking its record's lock. The lock is dropped again before the copy below.
        if (!force && !(fp::kThreadedApp && PanelOwesValue(v)))
            continue;
        fp::ReadDCOTransferData(h, static_cast<uint32_t>(i), v.panel, force ? fp::kReadAlways : fp::kReadPanel,
                                nullptr, nullptr);
        if (send && schedule)
            schedule(vi, i);
    }
}

int32_t SendAllDCOValues(RTEmbConnection*, RTCommandArgs const& args) {
    RTSendAllDCOValues(args.vi, args.ds, true, false);
    return 1;
}
