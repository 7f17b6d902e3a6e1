// Byte offsets of the entries of a data-space type map's flat type list and
// back: a 6-byte header, then each entry's flat descriptor, 4 bytes more for
// each void entry up to the one asked for, itself included.
#pragma once

#include <cstdint>

#include "typedesc/core/dstm/DSTM.h"

// The flat size of the descriptor as written for that version; -1 when it
// cannot be written or converted.
int32_t FlatTDSizeAtVersion(TDR const& td, uint32_t version);

// The offset of entry i in the list as written for 0x07008000; -1 for an
// index outside the map or an entry that cannot be written.
int32_t TDOffsetFromTMI(DSTM const& map, int32_t i);
// The entry at that offset of the list in the current form; -1 for 0 and,
// reported, for an offset that matches no entry.
int32_t TMIFromTDOffset(DSTM const& map, int32_t offset);
