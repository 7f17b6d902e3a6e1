// Copies and conversions of single basic numerics by their descriptors.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// GetNumSize bytes of the numeric moved; 1 for another kind or a null datum.
MgErr CopyBasicNumeric(TDR const& td, void const* src, void* dst);
// The value of a's code converted to b's; 1 unless both are basic numerics
// and both data are given.
MgErr ConvertBasicNumeric(TDR const& a, void const* dataA, TDR const& b, void* dataB);
