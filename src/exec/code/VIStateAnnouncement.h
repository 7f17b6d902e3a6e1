// The announcement of a VI's running and idle states: while callers enter
// and leave it, and when a context's run starts or ends.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

class DataSpace;
class VirtualInstrument;

inline constexpr int32_t kVIStateRunning = 8;
inline constexpr int32_t kVIStateIdle = 4;
// The internal message that carries the state to the user-interface
// thread: (VI, data space, state).
inline constexpr int32_t kExecMsgVIState = 9;

// AnnounceVIState: the data space's running mark becomes 1 (8) or 0 (4);
// from a context of a system other than the user-interface one the state
// is posted to the user-interface thread, else the panel layer applies it
// at once. Other states are ignored.
void AnnounceVIState(ExecContext const* context, VirtualInstrument* vi, int32_t state, DataSpace* ds);
// The same for the header's VI from the calling thread's context.
void AnnounceVIState(DSHeader* ds, int32_t state);
