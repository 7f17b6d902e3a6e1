// What the protocols ask about a data space's callers and parameter tables,
// and whether a VI is active.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

class VirtualInstrument;

// ORs flags into the flags word of the first parameter table of the key.
void SetDSParamTableFlags(DSHeader* ds, uint32_t key, uint32_t flags);
// Nonzero when the data space has a caller: its VI and the calling node's
// index (null and 0 otherwise). Under "dsRights".
int32_t GetCallerNIdx(DSHeader* ds, VirtualInstrument** callerVI, int32_t* node);
// The same VI; the second output is set to 0.
int32_t GetCallerVI(DSHeader* ds, VirtualInstrument** callerVI, int32_t* unused);
// The caller's data space (null for none), without the lock; callerVI may be
// null.
DSHeader* GetCallerDS(DSHeader* ds, VirtualInstrument** callerVI);
// The identifier word of the topmost caller while the data space runs (0
// otherwise), stopping at the first VI in state 9 when asked.
uint32_t GetTopCallerDSId(DSHeader* ds, int32_t stopAtState9);

// Running (2, 9 or 12) and paused with the pause applied to its nodes.
bool VIIsRunningWithFlags(VirtualInstrument* vi);
