// Services of the layers above the data operations that chart histories
// need: a panel's remote-panel object and the notices that a chart's
// history was cleared. Those layers install them at start-up; until then a
// history is cleared without notice. (The panel's context comes from
// VIDataContext.)
#pragma once

#include <cstdint>

class RemotePanel;
class VirtualInstrument;

struct ChartHistoryServices {
    // The remote-panel object the panel holds. Without it: none.
    RemotePanel* (*panelRemotePanel)(VirtualInstrument const* panel) = nullptr;
    // Tells the connected remote front panels (front-panel protocol).
    void (*fppChartHistoryCleared)(VirtualInstrument* panel, int32_t object, int32_t chart) = nullptr;
    // Tells the development host's remote panel (host-target protocol).
    int32_t (*remotePanelChartHistoryCleared)(RemotePanel* remote, int32_t object, int32_t chart) = nullptr;
};

ChartHistoryServices& GetChartHistoryServices();
