// The removal of an element from a VI it calls or waits for when the VI is
// reset, and the start of the reset. Until the reset of running VIs is
// built, no reset is started.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

extern "C" {

// 1 when a reset was started, else 0. Starts none yet: 0.
int32_t RemQEVIEntry(QElement* element, VIEntry* entry);

}  // extern "C"
