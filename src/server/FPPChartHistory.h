// The front-panel protocol's notice that the history of a chart was cleared.
// Connections to remote front panels are not built yet: the notice records
// its calls.
#pragma once

#include <cstdint>

#include "server/ChartClearedCalls.h"

class VirtualInstrument;

// Tells the connected remote front panels of the VI that the history of
// chart `chart` of object `object` was cleared.
void FPPChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart);
ChartClearedCalls& FPPChartHistoryClearedCalls();
