/*
 * Makes, reads and frees the header record inside a front-panel heap. The record is found through
 * an offset stored in the heap itself, and that offset is checked on every access. The pointer
 * returned leads into the heap's block and holds only while the block stays in place.
 */
#include "vi/FPHeapRecord.h"

#include <cstring>
#include <new>

#include "vi/FPHeapReserve.h"

FPHeapRecord* FPHeapRecordOf(UHandle heap) {
    if (!heap || !*heap)
        return nullptr;
    int32_t const size = DSGetHandleSize(heap);
    constexpr int32_t kWordsEnd = (kFPHeapRecordOffsetWord + 1) * 4;
    if (size < kWordsEnd)
        return nullptr;
    int32_t offset = 0;
    std::memcpy(&offset, *heap + kFPHeapRecordOffsetWord * 4, sizeof offset);
    constexpr auto kRecordSize = static_cast<int32_t>(sizeof(FPHeapRecord));
    // The record may start at byte 12, after the three words, and must end within the heap.
    if (offset < kWordsEnd || offset > size - kRecordSize || offset % alignof(FPHeapRecord) != 0)
        return nullptr;
    return reinterpret_cast<FPHeapRecord*>(*heap + offset);
}

namespace {

// The record follows the three leading words, aligned.
constexpr int32_t kRecordOffset =
    static_cast<int32_t>(((kFPHeapRecordOffsetWord + 1) * 4 + alignof(FPHeapRecord) - 1) / alignof(FPHeapRecord) *
                         alignof(FPHeapRecord));

}  // namespace

UHandle NewFPHeap(VirtualInstrument* owner) {
    UHandle const heap = DSNewHClr(static_cast<uint32_t>(kRecordOffset + sizeof(FPHeapRecord)));
    if (!heap)
        return nullptr;
    auto* const fields = new (std::nothrow) HeapVolatileFields{};
    if (!fields) {
        DSDisposeHandle(heap);
        return nullptr;
    }
    // The cleared heap has offset 0, which FPHeapRecordOf rejects, so the offset goes in before
    // the lookup. With 8-byte alignment it is 16.
    std::memcpy(*heap + kFPHeapRecordOffsetWord * 4, &kRecordOffset, sizeof kRecordOffset);
    FPHeapRecord* const record = FPHeapRecordOf(heap);
    record->heapClass = kFPHeapClass;
    record->owner = owner;
    record->volatileFields = fields;
    return heap;
}

void DisposeFPHeap(UHandle heap) {
    // The pointer to the volatile fields lies inside the heap, so they are freed first.
    if (FPHeapRecord* const record = FPHeapRecordOf(heap))
        delete record->volatileFields;
    DSDisposeHandle(heap);
}
