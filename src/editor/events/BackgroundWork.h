// The application's background work of each pass of the user-interface
// loop: the occurrence handlers of the main thread group, the protocols'
// background work and one run of the user-interface execution system,
// with the importance of what remains (0 nothing pending, 1 some, 2
// urgent), which tells the loop how long it may sleep; some while any VI
// runs. Allocation-free.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// How long after host-target activity the work stays important.
inline constexpr uint32_t kRTActivityWindowMs = 499;

extern "C" {

int32_t WBackground(int32_t important);

}  // extern "C"

// The importance alone: 0 off the user-interface execution system.
int32_t WBackgroundImportantLevel();
int32_t BackgroundWorkLevel(ExecContext* context);
