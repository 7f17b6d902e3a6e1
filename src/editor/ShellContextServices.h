// The application shell's services of the context layer, as far as they are
// built: closing the VIs of contexts, the internal debug commands by name
// (none is built: every name runs the no-op command) and posting procedures
// to the user-interface thread. Installed by InstallShellContextServices.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZbVariant;
class ZBContext;

// Closes the VIs of the context (of every context for null) through the
// close operation; 0.
MgErr CloseContextVIs(ZBContext* context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// Runs the debug command of the name from the registry; 0.
MgErr ExecuteNamedAction(void const* registry, char const* name, ZbVariant* input, ZbVariant** output,
                         int32_t flags);
// How often ExecuteNamedAction ran.
int32_t ExecuteNamedActionCalls();

void InstallShellContextServices();
