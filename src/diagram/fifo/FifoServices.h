// Start-up of the real-time FIFOs: their callback slots and the validity
// test of FIFO refnums. The library itself is bound on first use.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallFIFOServices();
