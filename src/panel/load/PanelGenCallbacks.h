// The panel layer's routines in the generated-code callback table.
#pragma once

#include "manager/report/MgErr.h"

MgErr InstallPanelGenCallbacks();
