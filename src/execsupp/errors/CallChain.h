// The call chain of a running VI: its name, a probe's line, then each
// caller's name up to the top-level VI.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// The line a custom probe adds before the probed VI's chain.
inline constexpr char kProbeChainLine[] = "*** PROBE of signal #%d";

// 483: fills *names (an array of long strings, made or resized) with the
// chain of ds; count and total (may be null) get the lines and the sum of
// their lengths. 1 (count 0) unless the calling thread runs ds's element;
// the data space's lock is held across the walk.
MgErr GetCallChain(DSHeader* ds, UHandle* names, int32_t* count, int32_t* total);

// The chain's text, its names joined by "->", in a new handle in *text (null
// when there is no chain). 0 also without a chain, 2 without memory.
MgErr GetCallChainString(DSHeader* ds, LStrHandle* text);

// The data space of the chain's top-level VI (ds itself at the top).
DSHeader* ChainTopDS(DSHeader* ds);

extern "C" {

// The chain of the VI the calling thread runs, into the caller's handle. 1
// outside VI code and for a null handle.
MgErr CallChain(UHandle names);

}  // extern "C"
