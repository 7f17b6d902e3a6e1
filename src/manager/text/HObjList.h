// Handle object lists: an ordered list of object references in a handle
// that grows and shrinks in steps of four entries.
//
// The handle's data is an int32 count followed by count pointer-sized
// references (the header is padded to the size of one reference); spare room
// after them is zero-filled when the list grows. An empty list is a handle
// holding a count of 0. Index 0x7FFFFFFF means the end of the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

struct HObjListRec {
    int32_t count;
    void* objs[1];
};

// Bytes before the first reference, bytes of one reference, and the step by
// which the handle grows and shrinks.
inline constexpr int32_t kHObjListHeader = offsetof(HObjListRec, objs);
inline constexpr int32_t kHObjListEntry = sizeof(void*);
inline constexpr int32_t kHObjListStep = 4 * kHObjListEntry;

inline HObjListRec* HObjListData(UHandle list) { return reinterpret_cast<HObjListRec*>(*list); }
// The first reference of the list.
inline void** HObjListEntries(UHandle list) { return reinterpret_cast<void**>(*list + kHObjListHeader); }

extern "C" {

// Inserts at the index (past the end appends, negative inserts first); 0 or
// the resize error.
MgErr HObjListInsert(UHandle list, void* obj, int32_t index);
// Removes and returns the reference at the index (past the end: the last,
// negative: the first); null for an empty list.
void* HObjListDelete(UHandle list, int32_t index);
// The highest index holding obj, or -1.
int32_t HObjListSearch(UHandle list, void const* obj);
// 1 when obj was found and deleted, else 0.
int32_t HObjListSearchDelete(UHandle list, void const* obj);
// Moves obj to index 0: 1; already first or absent: 0.
int32_t HObjListBringToFront(UHandle list, void const* obj);
// Exchanges two entries when both indexes are in range.
void HObjListSwap(UHandle list, int32_t a, int32_t b);
// Removes the null references keeping the order and shrinks the handle.
void HCompactObjList(UHandle list);

}  // extern "C"
