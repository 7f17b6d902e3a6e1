// Start-up of breakpoints and node debug flags: the kernel's and the main
// event procedure's debugging hooks and the slot of PrimeDiagNodes.
#pragma once

#include "manager/report/MgErr.h"

class VirtualInstrument;

// Compiled code's slot 455: nothing to prime.
void PrimeDiagNodes();

// True when a node of the VI's data space has a debug flag set.
bool VIHasNodeDebugFlags(VirtualInstrument* vi);

MgErr InstallBreakpointServices();
