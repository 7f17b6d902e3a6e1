/*
 * Walks the VI's observers under the observer list's lock and clears one word of chart information
 * in the record that each remote-panel server connection keeps of the VI.
 */
#include "server/remote/frontpanel/panelops/FPPChartExtra.h"

#include <mutex>

#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "vi/VirtualInstrument.h"

void FPPClearChartExtraInfo(VirtualInstrument* vi, int32_t chartId, int32_t index) {
    if (chartId < 0 || index < 0 || !VIIsServedLocally(vi))
        return;
    std::lock_guard<std::recursive_mutex> hold(ObserversListRights());
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next) {
        auto* const conn = dynamic_cast<FPServerConnection*>(o->GetConnection());
        if (!conn || !o->IsRemotePanelObserver())
            continue;
        // The record is found through the observer's server reference; a negative index means the
        // connection no longer lists it, and there is nothing to clear.
        int32_t const record = conn->FindVIRefRecListEntryIdx(static_cast<VIReference_t>(o->GetVIRefS()));
        if (record >= 0)
            conn->ClearChartExtraInfo(chartId, index, record);
    }
}
