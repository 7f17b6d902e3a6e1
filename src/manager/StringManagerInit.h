// The string manager's step of the manager initialisation: the constant
// strings and support values, the shared paths and the locale's time texts.
#pragma once

#include "manager/report/MgErr.h"

extern "C" {

// 2 when memory is short (what was made stays for the teardown).
MgErr InitStringSupport(void);
void UninitStringSupport(void);

}  // extern "C"
