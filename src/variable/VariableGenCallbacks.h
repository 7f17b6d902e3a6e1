// The generated-code callbacks of the shared-variable unit.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

extern "C" {

// Whether the text names a tag of the tag list: never on this engine, which
// holds no tag lists of shared variables (slot 621).
int32_t StringInBVTagList(void const* text, void const* tagList);

}  // extern "C"

// Installs slot 621 at start-up.
MgErr InstallVariableGenCallbacks();
