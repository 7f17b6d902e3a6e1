/*
 * Keeps one process-wide hook table, built on first call, hooks null.
 */
#include "data/ChartHistoryServices.h"

ChartHistoryServices& GetChartHistoryServices() {
    static ChartHistoryServices services;
    return services;
}
