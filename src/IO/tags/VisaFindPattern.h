// The VISA resource search of the VISA tag list: its pattern and the mode
// given to the search, chosen by gVisaSelectionIndex ("VisaSelectionIndex",
// read at start-up).
#pragma once

#include <cstdint>

#include "manager/config/ZBConfigSettings.h"

// 1: "?*INSTR" and 6; 0: "?*" and 3; any other: "?*" and 6.
void GetVisaFindPattern(int32_t* mode, char const** pattern);
