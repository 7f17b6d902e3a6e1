// Start-up of the call-by-reference and VI-server nodes.
#pragma once

#include "manager/report/MgErr.h"

// Installs their callback slots and posted procedures.
MgErr InstallCallByRefServices();
