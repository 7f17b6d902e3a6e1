/*
 * Counts the remote-panel notices, keeping the latest arguments; a call with a null panel is
 * counted too.
 */
#include "server/RemotePanelChartHistory.h"

ChartClearedCalls& RemotePanelChartHistoryClearedCalls() {
    static ChartClearedCalls calls;
    return calls;
}

int32_t RemotePanelChartHistoryCleared(RemotePanel* remote, int32_t object, int32_t chart) {
    RemotePanelChartHistoryClearedCalls().Record(remote, object, chart);
    return remote ? 0 : 1;
}
