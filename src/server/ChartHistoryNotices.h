// The services chart histories reach in the layers above the data
// operations: the context and remote panel of a panel's VI, and the two
// protocols' notices that a history was cleared.
#pragma once

void InstallChartHistoryServices();
