// The standard form of flat descriptors handed between versions: the loader
// installs the rewrite; until it does, descriptors are left as they are.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Rewrites the flat descriptor at td (avail bytes) from that version's form
// to the current one (direction 0) or back (nonzero).
using TDStandardizeCoreFn = MgErr (*)(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version);

// Installs the rewrite (null: none).
void SetTDStandardizeCore(TDStandardizeCoreFn fn);

// The installed rewrite's result; 0, nothing changed, without one.
MgErr TDStandardizeCore(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version);
