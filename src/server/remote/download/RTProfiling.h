// kOpTurnProfileOn (69): the host's profile option and the VIs it wants
// profiled, in 12-byte records, then profiling switched on.
#pragma once

#include <cstdint>

class RTEmbConnection;

inline constexpr int32_t kProfileRecordSize = 12;
// The bit of a VI's fourth flag word that asks for its profile.
inline constexpr uint32_t kVIProfileFlag = 0x8;

// Every execution context profiles from now on, or no longer.
void SetContextProfiling(bool on);

// Record 0: byte 7 the option. Each following one: u32 host channel, u32
// flags, i16 the VI's kind as the host knows it. Answers 1.
int32_t GetVIFlagsAndSetProfOn(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz);
