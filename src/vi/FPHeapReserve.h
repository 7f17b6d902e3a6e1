// Reservations of front-panel heaps: a heap stays while its count is above 0.
#pragma once

#include <cstdint>

// What reservations read of a heap: its four-character class and its count.
struct HeapReservation {
    uint32_t heapClass;
    uint16_t count;
};

// The class of front-panel heaps.
inline constexpr uint32_t kFPHeapClass = 0x46504850;  // 'FPHP'

// Counts a front-panel heap up, staying at 0xFFFF; null and other classes are
// ignored. Reports a count that would wrap at level 3.
void ReserveFPHeap(HeapReservation* heap);
// Counts it down, staying at 0, with a level-3 report for a count of 0.
void UnreserveFPHeap(HeapReservation* heap);
