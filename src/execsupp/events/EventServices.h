// Start-up of the event primitives: the event oracle's entries into the
// layers below, the user-event refnums, their start-up and shutdown steps,
// and their callback slots.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallEventServices();
