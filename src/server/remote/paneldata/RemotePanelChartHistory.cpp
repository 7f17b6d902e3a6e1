/*
 * Passes a cleared chart history on to the host through the VI's data space, and installs the two
 * chart-history services that lead there.
 */
#include "server/remote/paneldata/RemotePanelChartHistory.h"

#include "data/arrays/ChartHistoryServices.h"
#include "exec/dataspace/DataSpace.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RemotePanel.h"
#include "vi/VirtualInstrument.h"

// A remote panel without a VI, or whose VI has no data space, still gives 0; the host is then
// simply not told.
int32_t RemotePanelChartHistoryCleared(RemotePanel* remote, int32_t object, int32_t chart) {
    if (!remote)
        return 1;
    DataSpace* const ds = remote->VI() ? remote->VI()->GetDataBlock() : nullptr;
    // The remote panels of the front-panel protocol hear of it on their own.
    if (ds)
        ClearChartHistoryOnHost(ds->Header(), object, chart);
    return 0;
}

void InstallChartHistoryServices() {
    ChartHistoryServices& s = GetChartHistoryServices();
    s.panelRemotePanel = [](VirtualInstrument const* vi) { return vi->GetRemotePanel(); };
    s.remotePanelChartHistoryCleared = RemotePanelChartHistoryCleared;
}
