// Start-up of instrument I/O: the VISA manager's and GPIB's start and
// shutdown steps, the validity tests of instrument and generic session
// refnums and the VISA, GPIB and image-acquisition callback slots of
// compiled code.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallInstrumentServices();
