#include "editor/shell/CrossHeapAdopt.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "vi/FPHeapRecord.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kFile[] = "editor/CrossHeapAdopt";
}

void CrossHeapAdoptWarn(UHandle heap, int32_t objectOffset, UHandle childHeap) {
    if (heap == childHeap)
        return;
    FPHeapRecord const* const record = FPHeapRecordOf(heap);
    int32_t dpIdx = 0;
    int32_t const size = heap && *heap ? DSGetHandleSize(heap) : 0;
    if (objectOffset >= 4 && objectOffset <= size)
        std::memcpy(&dpIdx, *heap + objectOffset - 4, sizeof dpIdx);
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
        << (record ? record->owner : nullptr) << ": an object with DpIdx " << dpIdx
        << " was told to cross-heap adopt a child; the object does not allow this";
}
