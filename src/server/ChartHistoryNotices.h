// The front-panel protocol's notice that a chart's history was cleared, as
// the chart histories of the data operations reach it. (The host-target
// side installs its own with the remote services.)
#pragma once

void InstallFPPChartHistoryNotice();
