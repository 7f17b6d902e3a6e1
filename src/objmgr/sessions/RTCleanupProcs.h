// The cleanup procedures tied to refnums: a procedure registered for a
// refnum with a mode runs when the VI that opened the refnum stops. The
// execution system owns the cleanup table and installs its registration at
// start-up.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// A cleanup procedure: called with the argument it was registered with.
using RTCleanupProc = MgErr (*)(uint32_t arg);
// The registration: mode 0 removes the procedure's entry for the argument;
// other modes register it (as the execution system's RTSetCleanupProc).
using RTCleanupRegistrar = MgErr (*)(RTCleanupProc proc, uint32_t arg, int32_t mode);

// Installs the execution system's registration; null takes it away.
void SetRTCleanupRegistrar(RTCleanupRegistrar registrar);
// Through the installed registration; without one nothing is registered
// and the result is 0.
MgErr RegisterRTCleanupProc(RTCleanupProc proc, uint32_t arg, int32_t mode);
