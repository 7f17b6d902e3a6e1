// The start-up of the remote-panel operations on VIs: the VI-state notices,
// the queries and hand-overs the execution system, the linker, front-panel
// data and the host commands reach through their hooks.
#pragma once

void InstallFPPVIOperations();
