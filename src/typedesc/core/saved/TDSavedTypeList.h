// Type lists in the saved form: the records of every descriptor reachable
// from the listed types, each written once, then a trailer of the record
// index of each list entry and, when asked for, a 32-bit word per entry.
//
//   u32 N | N records | M (index width) | M x (index [, word])
//
// Whether words follow the indices is not marked: writer and reader agree.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TMTypeList.h"

// The saved form of the list (null: no entries) in a new handle (*out, the
// caller's); words, when given, hold one word per entry. A null order is
// big-endian. With skipEmpty an empty entry repeats the previous entry's
// index (0 first), without it it fails with 42. 42 (reported) for a null out.
MgErr FlattenListOfTypes(TMTypeList const* list, uint32_t const* words, uint32_t version, DSHandle* out,
                         Endianizer const* order, int32_t skipEmpty);
// Appends the block's types to list in trailer order; *words, when asked
// for, receives a new pointer block (the caller's) of one word per entry. An
// index beyond the records gives an empty entry. 1 without a list, 2 when a
// record yields no descriptor, the reader's error for bytes that end early.
MgErr UnFlattenListOfTypes(uint32_t version, ZBContext* context, DSHandle block, TMTypeList* list, uint32_t** words,
                           Endianizer const* order);

// A list of the one descriptor (none for an empty handle), without words.
MgErr FlattenOneType(TDR const& td, uint32_t version, DSHandle* out, Endianizer const* order);
// The one type of the block: the empty handle for none; 42 (reported,
// *td unchanged) for more than one.
MgErr UnFlattenOneType(DSHandle block, uint32_t version, ZBContext* context, TDR* td, Endianizer const* order);
// The bytes of the descriptor's records plus 8: its saved size as the only
// entry of a list.
MgErr GetSavedSizeOfType(TDR const& td, uint32_t version, int32_t* size);
