// What the VI object reads of its front-panel heap: the heap's third 32-bit
// word holds the offset, from the start of the heap, of its header record,
// whose second word is the VI that owns the heap. The record leads to the
// heap's volatile fields, among them the parent record of a heap shown
// inside another heap's panel.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/Geometry.h"
#include "vi/VolatileField.h"

class VirtualInstrument;

// The fields a heap keeps only while it is in memory.
struct HeapVolatileFields {
    ParentRec parent;
};

struct FPHeapRecord {
    uint32_t heapClass;
    VirtualInstrument* owner;
    HeapVolatileFields* volatileFields;  // null when disposed or not set up
    Rect screenRect;                     // the panel's rectangle on the screen
    Point savedPanelSize;                // bottom and right of that rectangle, kept while maximised
    uint8_t transparency;                // percent, 0 to 100
    int32_t displayState;                // the panel window shown normally (0), minimised (1), maximised (2)
    uint32_t stateWord;                  // 0x800000: the panel window is closed
};

// The word of the heap that holds the record's offset.
inline constexpr int32_t kFPHeapRecordOffsetWord = 2;

// The heap's header record; null for a null or empty heap and for an offset
// that does not leave the whole record inside the heap.
FPHeapRecord* FPHeapRecordOf(UHandle heap);

// A front-panel heap without objects: its record (class 'FPHP', the owner)
// and empty volatile fields; null when memory runs out. DisposeFPHeap frees
// both.
UHandle NewFPHeap(VirtualInstrument* owner);
void DisposeFPHeap(UHandle heap);
