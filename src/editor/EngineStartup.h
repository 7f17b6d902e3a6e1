// The handlers of the start and shutdown events: the application's
// window-manager client and server around the initialisation sequence
// (InitApp) and the uninitialisation sequence (UnInitApp). The services of
// the layers above are installed first (InstallEngineServices).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// The start event: the window-manager client, the application server, the
// settings reset, InitApp, the extension-node tracer and the start-up VIs
// (on failure: the close operation finished, then the test sets cleaned
// up); the result is recorded with AppSetInitResult and returned.
MgErr AppStartUp();
// The shutdown event: the cleanup procedures, the changed preferences of a
// fully started engine, UnInitApp, the server and the client.
void AppShutDown();
// Makes AppStartUp and AppShutDown the handlers of the start and shutdown
// events of the main event procedure.
void InstallEngineStartup();

// The extension-node tracer's level from "XTraceAll" (2) or "XTraceZIdev"
// (0); -1 while it traces nothing. The tracer's stream reads it as the
// run's own enabler.
int32_t ExtNodeTraceLevel();
