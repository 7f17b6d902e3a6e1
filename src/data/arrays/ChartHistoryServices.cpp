#include "data/arrays/ChartHistoryServices.h"

ChartHistoryServices& GetChartHistoryServices() {
    static ChartHistoryServices services;
    return services;
}
