// The cleanup procedures tied to refnums: a procedure registered for a
// refnum with a mode runs when the data space of the VI is cleaned up. The
// execution system owns the cleanup; until it is built, registrations are
// only kept, so that they can be asked for.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

using RTCleanupProc = MgErr (*)(uint32_t refnum);

// Mode 0 removes the registration of the procedure for the refnum; any other
// mode registers it (replacing an earlier mode). 0; 1 for a null procedure.
MgErr RTSetCleanupProc(RTCleanupProc proc, uint32_t refnum, int32_t mode);

// The mode the procedure is registered with for the refnum; 0 for none.
int32_t RTCleanupModeOf(RTCleanupProc proc, uint32_t refnum);
