// Start-up of instrument I/O: the VISA manager's start and shutdown steps,
// the validity test of instrument session refnums and the VISA callback
// slots of compiled code.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallInstrumentServices();
