// The announcement of a VI's running and idle states while callers enter
// and leave it.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

inline constexpr int32_t kVIStateRunning = 8;
inline constexpr int32_t kVIStateIdle = 4;

// Marks the data space running (8) or idle (4) in its running mark. The
// panel's own update and the message that carries it to the user-interface
// thread are not served yet.
void AnnounceVIState(DSHeader* ds, int32_t state);
