// The routines compiled code calls, in their slots of the callback table.
#pragma once

#include "manager/report/MgErr.h"

// Every layer's slots, the execution system's first; the first step of the
// start-up. 0 or the first error.
MgErr InstallEngineGenCallbacks();
