// The warning for a heap object told to adopt a child of another heap.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"

// Reports, when the heaps differ, the owning VI of the first heap and the
// word stored just before the object; the same heap: nothing.
void CrossHeapAdoptWarn(UHandle heap, int32_t objectOffset, UHandle childHeap);
