// Exported C entries of the linker that this target does not serve.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

// Stores 1 in *fileType and answers 53; the input is not read.
MgErr ZBGetFileType(int32_t input, int32_t* fileType);
// 0.
int32_t EIOGetViScopedUniqueID(void);

}  // extern "C"
