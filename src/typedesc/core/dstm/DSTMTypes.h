// The descriptors the data-space maps build for themselves: the void and
// integer scalars, blocks and clusters of given elements, made from their
// flat forms through the descriptor factory and checked in. Each is empty
// when it cannot be made.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/core/descriptor/TDHandles.h"

// A descriptor of a kind without parts: void (0x00), i32 (0x03), u32 (0x07).
TDR MakeDSTMScalarTD(uint8_t code);
// A block of that size: aligned at the alignment when it is above 0, else
// plain.
TDR MakeDSTMBlockTD(int32_t size, int16_t alignment);
// An unnamed cluster of the elements in order; empty when an element is empty
// or their flat forms do not fit in one flat descriptor.
TDR MakeDSTMClusterTD(std::vector<TDR> const& elts);
// The sized block (plain or aligned) td with its size set, keeping its name,
// typedef and flags; empty when td is not a sized block.
TDR ResizeDSTMSizedBlockTD(TDR const& td, int32_t size);
