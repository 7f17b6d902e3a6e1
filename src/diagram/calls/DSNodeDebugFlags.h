// The debug commands' setter of node flags: the remote-debug server is
// told, the data space's flag bytes change, and flags of exactly 8 or
// exactly 16 (the ones shared with clones) reach every clone of the VI.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

void SetDSNodeDebugFlagsOfVI(DSHeader* ds, int32_t node, uint8_t flags, int32_t set);
