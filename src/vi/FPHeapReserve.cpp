/*
 * Counts reservations of front-panel heaps up and down in 16 bits, with a report at either end.
 */
#include "vi/FPHeapReserve.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

bool IsFPHeap(HeapReservation const* heap) {
    return heap && heap->heapClass == kFPHeapClass;
}

}  // namespace

void ReserveFPHeap(HeapReservation* heap) {
    if (!IsFPHeap(heap))
        return;
    // 65535 + 1 would wrap to 0 and make a reserved heap look free.
    if (heap->count == 0xFFFF) {
        DebugStream("vi/VirtualInstrument", __LINE__, _rcsid_, kDWarn);
        return;
    }
    ++heap->count;
}

void UnreserveFPHeap(HeapReservation* heap) {
    if (!IsFPHeap(heap))
        return;
    // 0 - 1 would wrap to 65535.
    if (heap->count == 0) {
        DebugStream("vi/VirtualInstrument", __LINE__, _rcsid_, kDWarn);
        return;
    }
    --heap->count;
}
