// Start-up of the diagram's call and debugging support: call-by-reference
// and asynchronous VI-server nodes, breakpoints and node debug flags, probes.
#pragma once

#include "manager/report/MgErr.h"

// Installs this folder's hooks, callback slots and posted procedures.
MgErr InstallDiagramCallsServices();
