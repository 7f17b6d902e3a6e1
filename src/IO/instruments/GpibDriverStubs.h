// The driver-level GPIB entry points of an engine without a GPIB driver:
// each only records the driver's answer for an operation it cannot perform
// (iberr 11, ibcnt 0, ibsta 0x8000). No engine operation calls them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

extern std::atomic<uint16_t> ibsta;
extern std::atomic<uint16_t> iberr;
extern std::atomic<int32_t> ibcnt;

inline constexpr size_t kGpibStatusStubCount = 45;
inline constexpr size_t kGpibSilentStubCount = 29;

// The entries that answer the status as a signed 16-bit value, and those
// that answer nothing.
extern std::array<int16_t (*)(), kGpibStatusStubCount> const gGpibStatusStubs;
extern std::array<void (*)(), kGpibSilentStubCount> const gGpibSilentStubs;
