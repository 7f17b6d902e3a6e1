/*
 * Routes the data operations' chart-cleared service to the front-panel notice,
 * FPPChartHistoryCleared.
 */
#include "server/ChartHistoryNotices.h"

#include "data/arrays/ChartHistoryServices.h"
#include "server/FPPChartHistory.h"

void InstallFPPChartHistoryNotice() {
    GetChartHistoryServices().fppChartHistoryCleared = FPPChartHistoryCleared;
}
