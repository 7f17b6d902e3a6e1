// Start-up of the diagram's text routines: the callback slots of the time
// text. The units table is a step of the start-up and of the shutdown.
#pragma once

#include "manager/report/MgErr.h"

// Installs FormatDateTimeString in its slot.
MgErr InstallDiagramFormatServices();
