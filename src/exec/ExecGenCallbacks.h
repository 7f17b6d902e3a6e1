// The execution system's part in the callback table, a step of the start-up:
// every routine a higher layer installs reaches the table from then on (those
// installed before as well), and the routines of this layer are installed.
#pragma once

#include "manager/report/MgErr.h"

// 0 or the first error.
MgErr InstallExecGenCallbacks();
