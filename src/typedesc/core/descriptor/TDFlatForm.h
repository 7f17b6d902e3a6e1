// Descriptors from and to the flat form (FlatTD.h gives the layout): the
// common part every kind writes first, and the conversion of flat bytes from
// files and peers into checked-in descriptors. Every reader here is bounded
// by the bytes its iterator says are there.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/flat/TDIter.h"

// The last version whose flat descriptors have the old layout.
inline constexpr uint32_t kFlatTDLastOldVersion = 0x08002125;

// The checked-in descriptor of the flat descriptor at the iterator, which
// must lie whole within the bytes the iterator gives; old layouts are brought
// to the current one first. Empty for a null position, bad bytes, an invalid
// code, a descriptor the flat walkers could not walk within its size word
// (FlatTDIsWalkable) or a lack of memory. Version 0 is the current one.
TDR TDRFromFlatTD(TDIter flat, uint32_t options, uint32_t version);
TDR TDRFromFlatTD(uint8_t const* bytes, uint32_t length, uint32_t options, uint32_t version);
// The same without check-in: a private descriptor, old layouts not converted
// (nor checked by FlatTDIsWalkable).
TDW TDRFromTypeStream(TDIter flat, uint32_t options, uint32_t version);
