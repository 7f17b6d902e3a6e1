// Ordering of two data of one described type: 0 equal, negative when the
// first sorts before the second, positive after. Callers rely on the sign
// only. Numbers held in memory compare by value; where the data are compared
// as the big-endian bytes of the target (numeric arrays, dimension sizes,
// complex values, refnums, clusters without handles) each element is taken
// as an unsigned value of its width, so the signs are the same on every host.
// Padding between cluster elements is never compared.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

int32_t CompareData(TDR const& td, void const* a, void const* b);
// Two numeric scalars: -1, 0 or 1.
int32_t CompareNumeric(TDR const& td, void const* a, void const* b);
// Measurement data of the time-stamp flavour over the carried cluster of
// four Int32 that a time stamp's 16 bytes are viewed as.
bool IsBuiltLayoutTimestamp(TDR const& td);
