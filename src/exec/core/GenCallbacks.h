// The table of engine routines that compiled code calls by slot number.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGenCallbackCount = 858;
// The last slot holds the table's own address.
inline constexpr size_t kGenCallbackSelfSlot = kGenCallbackCount - 1;

extern "C" uintptr_t gGenCallbacks[kGenCallbackCount];
