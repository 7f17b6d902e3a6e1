// Name-service look-ups that a caller waits for a bounded time: each runs on
// a thread of its own, so that a service that hangs holds up the caller (the
// user-interface thread's loop) for the bound at most. A caller that stops
// waiting leaves its look-up to end alone; callers of the same key meanwhile
// share the one that runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How long the servers wait for a peer's name or an entry's address.
inline constexpr int32_t kNameLookupWaitMs = 250;

enum class LookupOutcome { kFound, kFailed, kLate };

// kFound with *value set when the look-up succeeded within waitMs; kLate
// when it did not end in time or could not start.
LookupOutcome LookUpWithin(std::string const& key, std::function<bool(std::string*)> const& look, int32_t waitMs,
                  std::string* value);

// The look-ups that still run, those no caller waits for any more included.
int32_t RunningLookups();
