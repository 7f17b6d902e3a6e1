// The standard-order conversion of flat descriptors read (direction 0) or
// about to be written (nonzero): the panel layer installs its walk at
// start-up (InstallTDStandardize); until then descriptors pass unchecked.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// Converts the flat descriptor at td (avail bytes), with those nested in it,
// of data of that version; 116 for a corrupt one.
using TDStandardizeCoreFn = MgErr (*)(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version);

// Installs the conversion (null: none).
void SetTDStandardizeCore(TDStandardizeCoreFn fn);

// The installed conversion's result; 0, nothing checked, without one.
MgErr TDStandardizeCore(unsigned char* td, uint32_t avail, int32_t direction, uint32_t version);
