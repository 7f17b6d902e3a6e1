// Primitives that give fixed answers here: the run-time menus of VIs and
// the streaming measurement files are not supported (53).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

// No VI has a run-time menu: the reference is 0.
MgErr RTMGetCurVIsMenu(uint32_t* menuRef);

}  // extern "C"

// Installs their slots.
MgErr InstallFixedAnswerSlots();
