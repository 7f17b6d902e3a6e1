// Scratch fields of an object heap: one 32-bit word per object that a single
// purpose at a time may use. A reservation names its purpose (a reason, 0 to
// 23); reservations nest and are released in reverse order, and each nesting
// level gives every object its own value.
//
// While one level is reserved an object's scratch field holds its value; from
// two levels on it holds the id of the object's own stack of values (0: none
// yet), entry i being the value for level i. A corrupt heap (a block of size 0,
// an object smaller than its two words, one reaching past the end) stops a walk
// over the objects with a report; nothing here ends the engine.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "objheap/ObjHeap.h"
#include "objheap/ScratchStack.h"

inline constexpr int32_t kMaxScratchReason = 23;
// The reason InitObjScratch installs.
inline constexpr int32_t kInitScratchReason = 16;

// One reservation level: the reason above the use count.
inline constexpr uint32_t ScratchEntry(int32_t reason, int32_t count) {
    return static_cast<uint32_t>(reason) << 16 | (static_cast<uint32_t>(count) & 0xFFFF);
}
inline constexpr int32_t ScratchEntryReason(uint32_t entry) {
    return static_cast<int32_t>(entry >> 16);
}
inline constexpr int32_t ScratchEntryCount(uint32_t entry) {
    return static_cast<int32_t>(entry & 0xFFFF);
}

// What the heap header's scratch pointer holds.
struct ObjHeapScratch {
    ScratchStack entries;  // one per nesting level
    ScratchStackTable objectStacks;
};

// 1 when a new level was pushed, 0 when the top level was reused.
int32_t ReserveObjScratch(UHandle heap, int32_t reason);
// 1 when a level was removed, 0 when only its count fell. A reason other than
// the top's is refused with a report and changes nothing.
int32_t ReleaseObjScratch(UHandle heap, int32_t reason);
// The top level's reason; 0 when nothing is reserved.
int32_t ObjScratchReason(UHandle heap);
// Sets every object's value at the current level.
void ClearObjScratch(UHandle heap, int32_t value);
// The address of the object's current value; null when memory is short.
uint32_t* ObjScratchPtr(UHandle heap, int32_t offset);
// 1 when nothing is reserved, else 0 after setting the object's current value to 0.
int32_t ZeroObjScratch(UHandle heap, int32_t offset);
// Frees the object's own stack (two levels or more) and clears its field.
void FreeObjScratchOf(UHandle heap, int32_t offset);
// Installs reservations of one level, reason 16, count 1. What the header
// held is not freed: a header copied with its heap shares it.
void InitObjScratch(UHandle heap);
// Heap flag 0x10: the object's current value becomes the offset; else flag
// 0x20: the offset inverted with bit 0 clear; neither: nothing.
void SetObjScratchFromOffset(UHandle heap, int32_t offset);

// Adds the external link references of the heap's objects: nothing on this target.
int32_t oAddExtLinkRefs(UHandle heap, int32_t flags);
