// Start-up of the file primitives: their callback slots and their steps in
// the engine's start-up and shutdown.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallFileIOServices();
