// The host-target protocol's notice to the development host's remote panel
// that the history of a chart was cleared (kOpClearChartHistory).
#pragma once

#include <cstdint>

class RemotePanel;

// 1 for a null remote panel, else 0 (the host is told when it shows the
// panel).
int32_t RemotePanelChartHistoryCleared(RemotePanel* remote, int32_t object, int32_t chart);

// Installs the chart-history services of the protocols: the panel's remote
// panel and the host's notice.
void InstallChartHistoryServices();
