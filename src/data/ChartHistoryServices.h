// Services of the layers above the data operations that chart histories
// need: the context of a panel's VI and the notices that a chart's history
// was cleared. Those layers install them at start-up; until then a history
// is copied without a context and cleared without notice.
#pragma once

#include <cstdint>

class RemotePanel;
class VirtualInstrument;
class ZBContext;

struct ChartHistoryServices {
    // The application context of the panel's link identity. Without it: none.
    ZBContext* (*panelContext)(VirtualInstrument const* panel) = nullptr;
    // The remote-panel object the panel holds. Without it: none.
    RemotePanel* (*panelRemotePanel)(VirtualInstrument const* panel) = nullptr;
    // Tells the connected remote front panels (front-panel protocol).
    void (*fppChartHistoryCleared)(VirtualInstrument* panel, int32_t object, int32_t chart) = nullptr;
    // Tells the development host's remote panel (host-target protocol).
    int32_t (*remotePanelChartHistoryCleared)(RemotePanel* remote, int32_t object, int32_t chart) = nullptr;
};

ChartHistoryServices& GetChartHistoryServices();
