// The engine's start-up and shutdown as far as the subsystems are built:
// the managers, the built-in type table, the object managers, then the
// context hierarchy; shutdown in reverse. The services of the layers above are installed by
// the caller first.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBMGAppInterface;

// The routines compiled code calls, in their slots of the callback table;
// part of the start-up. 0 or the first error.
MgErr InstallEngineGenCallbacks();

// With the application (kept until shutdown); a failure shuts down what
// started and returns the error.
MgErr EngineStartUp(int32_t argc, char** argv, ZBMGAppInterface* app);
void EngineShutDown();
