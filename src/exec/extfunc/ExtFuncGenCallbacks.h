// The external-function calls' part in the callback table, a step of the
// start-up after the execution system's.
#pragma once

#include "manager/report/MgErr.h"

// 0 or the first error.
MgErr InstallExtFuncGenCallbacks();
