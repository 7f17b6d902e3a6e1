// The handlers of the start and shutdown events, as far as the subsystems
// are built: the application server, the callback-table slots, the
// built-in type table, the object managers, the context hierarchy, the
// execution systems, the variants and the measurement data; shutdown in reverse. The services of
// the layers above are installed first (InstallEngineServices).
#pragma once

#include "manager/report/MgErr.h"

// The routines compiled code calls, in their slots of the callback table;
// part of the start-up. 0 or the first error.
MgErr InstallEngineGenCallbacks();

// The start event: a failure undoes what started; the result is recorded
// with AppSetInitResult and returned.
MgErr AppStartUp();
// The shutdown event.
void AppShutDown();
