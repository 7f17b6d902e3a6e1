// The layout of an object heap: one handle whose block starts with the heap's
// header, followed by variable-sized objects and free blocks from the first
// object's offset to the end offset, without gaps.
//
// Every block starts with two 32-bit words: the size word (the size in bytes
// in the bits above the two lowest; bit 0 set marks a free block) and the
// scratch field. An object's data follows its two words; callers name an
// object by the byte offset of its data from the block start.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

struct ObjHeapScratch;
struct heapWatcher;

struct ObjHeapHeader {
    uint32_t flagsWord;       // the heap flags are its low byte
    int32_t firstObject;      // offset of the first block
    ObjHeapScratch* scratch;  // the reservations; null while nothing is reserved
    int32_t end;              // offset of the end of the last block
    heapWatcher* watchers;    // head of the watcher list
};

inline constexpr uint32_t kObjHeapFlagsMask = 0xFF;
// How SetObjScratchFromOffset fills a scratch field.
inline constexpr uint32_t kObjHeapScratchFromOffset = 0x10;
inline constexpr uint32_t kObjHeapScratchFromInvertedOffset = 0x20;

inline constexpr int32_t kObjSizeWord = 0;
inline constexpr int32_t kObjScratchWord = 4;
inline constexpr int32_t kObjHeaderSize = 8;
inline constexpr uint32_t kObjFreeBit = 1;
inline constexpr uint32_t kObjSizeMask = ~uint32_t{3};

inline ObjHeapHeader* ObjHeapHeaderOf(UHandle heap) {
    return reinterpret_cast<ObjHeapHeader*>(*heap);
}

// The scratch field of the object whose data lies at the offset.
inline uint32_t* ObjScratchField(UHandle heap, int32_t offset) {
    return reinterpret_cast<uint32_t*>(*heap + offset - kObjHeaderSize + kObjScratchWord);
}
