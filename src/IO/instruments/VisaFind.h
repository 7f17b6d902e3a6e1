// The resources of the default resource manager that match a pattern.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

extern "C" {

// The names into the string array and their number into *count (either may
// be null; both null: 0). An empty pattern searches "?*"; nothing found is
// 0 with no names. The find mode holds for this search only.
ViStatus VisaFindRsrc(LStrHandle pattern, DSHandle* names, int32_t* count, int32_t findMode);

}  // extern "C"
