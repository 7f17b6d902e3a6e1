// The table of engine routines that compiled code calls by slot number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

inline constexpr size_t kGenCallbackCount = 858;
// The last slot holds the table's own address.
inline constexpr size_t kGenCallbackSelfSlot = kGenCallbackCount - 1;

extern "C" {

// Each slot holds its routine: a base-layer routine from the start, a higher
// layer's once installed, else a stand-in that reports the slot and answers
// 53; slots without a routine hold NonExistantRoutine.
extern uintptr_t gGenCallbacks[kGenCallbackCount];

// The start-up self-check: "Callback table is out of sync" (DAbort) when the
// last slot does not hold the table.
void CheckCallbackTable(void);
// The routine of the slots without one: the code and the engine disagree.
// Reports, then DAbort; the process ends even when the report handler returns.
[[noreturn]] void NonExistantRoutine(void) noexcept;
// mgNotSupported.
MgErr ReturnNotSupported(void) noexcept;

}  // extern "C"

// Puts an installed routine into its slot; address 0 gives the slot back its
// stand-in. For the slot table's sink.
void ServeGenCallbackSlot(int32_t slot, uintptr_t address);
