// Descriptors to and from a long string: a 4-byte byte count (in the
// handle's byte order), then the flat descriptor in its standard form.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The descriptor of the long string's flat descriptor, brought into
// standard form from that version's on a copy. 74 for a null or empty
// string or a count or descriptor that does not lie within the handle, 2
// when no descriptor results, 1 for a null out.
MgErr TDRFromTypeString(UHandle typeString, TDR* out, uint32_t options, uint32_t version);
// The current flat form of the descriptor in standard form, the handle sized
// to 4 plus its size. 2 when no flat form can be made, 1 for a null handle.
MgErr TDRToTypeString(TDR const& td, UHandle typeString);
