// The exported VI entries of the flat interface.
#pragma once

#include "manager/report/MgErr.h"

class VirtualInstrument;

extern "C" {

// The VI of that name loaded in the main application context; null when none
// is (or for a null name).
VirtualInstrument* FindVIByName(unsigned char const* name);
// Run-time dialog VIs are not saved on this target: 53.
MgErr SaveRunTimeDialogVIs(void);

}  // extern "C"
