// The host-target protocol's notice to the development host's remote panel
// that the history of a chart was cleared. Remote panels are not built yet:
// the notice records its calls.
#pragma once

#include <cstdint>

#include "server/ChartClearedCalls.h"

class RemotePanel;

// 1 for a null remote panel, else 0.
int32_t RemotePanelChartHistoryCleared(RemotePanel* remote, int32_t object, int32_t chart);
ChartClearedCalls& RemotePanelChartHistoryClearedCalls();
