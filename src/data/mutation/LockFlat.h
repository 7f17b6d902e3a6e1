// Putting a datum into a form without handles and back: each string and
// array handle is recorded in a handle list and replaced by a pointer to its
// bytes, then restored in the same order. Also the removal of sub-type codes
// from flat descriptors.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DSTM;

// The handle list: an int32 cursor, then one pointer-sized slot per handle
// from the first offset aligned to sizeof(void*). The caller sizes it and
// sets the cursor to 0 before each pass; a pass that meets more handles
// than the list has slots stops at the first one short, with a level-3
// report, and leaves that handle and every later one in place.
uint32_t HandleListSlotOffset(int32_t slot);
uint32_t HandleListSize(int32_t slots);

// The handles in the datum (null ones included); 1 when it holds an array
// whose elements hold handles, else 0.
int32_t CountHandlesTDR(TDR const& td, void const* data, int32_t* count);
void LockFlatTDR(void* data, void* out, TDR const& td, DSHandle list);
void UnlockUnflatTDR(void* data, void const* copy, TDR const& td, DSHandle list);

// The same on entry index of a data-space type map.
int32_t CountDSHandles_Old(DSTM const* map, int32_t index, void const* data, int32_t* count);
void LockFlat(void* data, void* out, DSTM const* map, int32_t index, DSHandle list);
void UnlockUnflat(void* data, void const* copy, DSTM const* map, int32_t index, DSHandle list);

// Marks each entry of the map: flag 0x80 when its descriptor is a sub-type
// (cleared otherwise), 0x1000 when its data holds no handles; the map's own
// 0x80 when some entry is a sub-type, its 0x1000 unless some entry's flags
// are 0. 1 when some entry's flags are 0.
int32_t DSTMSummarizeFlags(DSTM* map);

// Turns sub-string codes into string codes and sub-array codes into array
// codes throughout the flat descriptor at *td (avail bytes), when flag is
// nonzero; the checked form reports at level 3 when whether this thread's
// previous version is at most 0x04502004 differs from expected.
void BastardizeMutate(unsigned char** td, uint32_t avail, int32_t flag);
void BastardizeMutateChecked(unsigned char** td, uint32_t avail, int32_t flag, int32_t expected);
void BastardizeMutateNoCheck(unsigned char** td, uint32_t avail, int32_t flag, int32_t version);
