// Exported C entries of the context layer that this target does not serve.
#pragma once

#include "manager/report/MgErr.h"

extern "C" {

// Does nothing; 0.
MgErr GetComputingDeviceConfig(void);
// File look-ups through a target's directory chain: 53.
MgErr LocateFileByTargetDirChain(void);
MgErr LocateTargetFile(void);

}  // extern "C"
