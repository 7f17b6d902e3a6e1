// Start-up of the diagram's text routines: the callback slots of the time
// text and of the format, scan and number-text routines. The units table
// is a step of the start-up and of the shutdown.
#pragma once

#include "manager/report/MgErr.h"

// Installs FormatDateTimeString and the format, scan and number-text
// routines in their slots.
MgErr InstallDiagramFormatServices();
