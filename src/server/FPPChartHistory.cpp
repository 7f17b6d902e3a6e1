/*
 * Counts the front-panel notices and keeps the arguments of the latest one only.
 */
#include "server/FPPChartHistory.h"

ChartClearedCalls& FPPChartHistoryClearedCalls() {
    static ChartClearedCalls calls;
    return calls;
}

void FPPChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart) {
    FPPChartHistoryClearedCalls().Record(vi, object, chart);
}
