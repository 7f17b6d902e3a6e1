// The event data a driver library hands over when it fires an event of a
// registered class: its raw block holds the parameter elements from index 4
// on at this platform's alignment (C and Pascal strings as pointers to their
// texts, pointed-to data in place); the engine posts a datum of the native
// cluster instead, whose strings are long strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/container/TDClusterHandles.h"

// The first parameter element in the library's block; the ones before it
// are the standard event fields.
inline constexpr uint32_t kRCGenFirstEventParam = 4;
// The longest C string taken from a library's block; a longer text is cut
// there.
inline constexpr std::size_t kRCGenMaxEventCStr = 0x10000;

// The native cluster of the parameter type: 0; 2 when it cannot be built.
MgErr BuildRCGenNativeType(TDRCluster const& paramType, TDRCluster* native);
// The bytes that the library's block takes for the parameter type.
std::size_t RCGenRawEventSize(TDRCluster const& paramType);
// A new cleared datum of the native type in *data, filled from the raw
// block of rawSize bytes: 0; 1 when the block is null or shorter than the
// type needs; 2 without memory. On failure *data is null and nothing is
// left behind.
MgErr ConvertRCGenEventData(TDRCluster const& paramType, TDRCluster const& native, void const* raw,
                            std::size_t rawSize, UPtr* data);
// Releases the datum's inner data, then the block; *data becomes null.
void DisposeRCGenNativeData(TDRCluster const& native, UPtr* data);
