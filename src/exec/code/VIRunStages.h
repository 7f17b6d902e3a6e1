// The run procedure of normal and proxy-caller data spaces: the stage
// machine that starts a VI's code (from the top, through a linked data
// space or with parameters), ends its runs, restarts it and returns from
// its calls.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

inline constexpr int32_t kRunStageCount = 25;

extern "C" {

// The element's stage when it belongs to this data space, else stage 1.
// The code's result when the code is entered, a resume address, 0, or a
// status from 1 to 4 for the kernel.
uintptr_t VINormalCRoutine(DSHeader* ds, QElement* element);

}  // extern "C"
