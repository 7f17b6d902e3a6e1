#include "server/ChartHistoryNotices.h"

#include "data/arrays/ChartHistoryServices.h"
#include "server/FPPChartHistory.h"
#include "server/RemotePanelChartHistory.h"
#include "vi/VirtualInstrument.h"

void InstallChartHistoryServices() {
    ChartHistoryServices& s = GetChartHistoryServices();
    s.panelRemotePanel = [](VirtualInstrument const* vi) { return vi->GetRemotePanel(); };
    s.fppChartHistoryCleared = FPPChartHistoryCleared;
    s.remotePanelChartHistoryCleared = RemotePanelChartHistoryCleared;
}
