// The C interface's part of the engine's start-up: it opens with the
// application server and closes after it.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// init 1: the application server, then the interface; 0: the server, then
// the interface's stop.
MgErr CIntAppServerStartStop(int32_t init);

void InstallCInterfaceServices();
