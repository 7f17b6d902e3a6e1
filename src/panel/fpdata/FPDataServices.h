// The start-up of the front-panel data: its callback slots, and the hooks
// of the execution system, the VI lifetime and its own hooks that it fills.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallFPDataGenCallbacks();
void InstallFPDataServices();
