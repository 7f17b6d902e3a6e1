// The sessions-changed flags of the instrument session kinds: set when a
// session of the kind opens or closes, read and cleared by the I/O name
// lists that merge the open sessions.
#pragma once

#include <cstdint>

enum UpdateOpenSessionActions : int32_t { kClearOpenSesnFlag = 0, kSetOpenSesnFlag = 1, kQueryOpenSesnFlag = 2 };

inline constexpr int32_t kVisaSesnKind = 14;
inline constexpr int32_t kIVISesnKind = 15;

// Clears, sets or reads the flag of the kind (14 VISA, 15 IVI; any other
// kind has no flag); the flag's state after the call.
int32_t ModifyRefNumOpenSesnFlag(UpdateOpenSessionActions action, int32_t kind);
