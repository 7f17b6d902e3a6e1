// How the C interface takes the descriptors external code hands it: a flat
// descriptor bounded by its own size word, or the address of a live
// descriptor object that the interface handed out.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/flat/TDIter.h"

// The flat descriptor at p within its size word; null when it is not whole.
TDIter CIntFlatBounds(void const* p);
// The same after its typedef wrappers.
TDIter CIntStrippedFlat(void const* p);
// The descriptor of the flat form at p, checked whole (version 0: current).
TDR CIntFlatTD(void const* p, uint32_t version = 0);
// A counted handle on the live descriptor at p; empty for null.
TDR CIntLiveTD(void const* p);
// The address external code is given for a live descriptor.
void* CIntLiveAddress(TDR const& td);
