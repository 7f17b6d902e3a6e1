// The start-up wiring of the diagram nodes: the script nodes' slots and the
// loading of their servers, the automation nodes' slots and refnum jar, the
// automation identities' comparison, and the code-generation settings with
// what the data layout and the debugger read of them.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallDiagramNodeServices();
