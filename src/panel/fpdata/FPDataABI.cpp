// The records that compiled code shares with the front-panel data keep
// their fixed offsets on the 32-bit build.
#include <cstddef>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DCOTransferRecord) == 12);
static_assert(offsetof(DCOTransferRecord, notifyFlags) == 3 && offsetof(DCOTransferRecord, mutex) == 4 &&
              offsetof(DCOTransferRecord, neverCompare) == 9);
static_assert(sizeof(ZBChartRing) == 16 && offsetof(ZBChartRing, buffer) == 12);
static_assert(sizeof(ProtectedStripChartRec) == 44);
static_assert(offsetof(ProtectedStripChartRec, sampleSize) == 16 && offsetof(ProtectedStripChartRec, chartKind) == 20 &&
              offsetof(ProtectedStripChartRec, dataOffset) == 22 && offsetof(ProtectedStripChartRec, mutex) == 24 &&
              offsetof(ProtectedStripChartRec, pending) == 28);
static_assert(sizeof(UpdateQueueRecord) == 16 && offsetof(UpdateQueueRecord, kind) == 4 &&
              offsetof(UpdateQueueRecord, a) == 8 && offsetof(UpdateQueueRecord, b) == 12);
static_assert(sizeof(DCOUpdateBatchEntry) == 8);
#endif
// The mutex is pointer-aligned, so the flag at byte 9 of the target moves
// past it here and never overlaps it.
static_assert(offsetof(DCOTransferRecord, mutex) >= 4 &&
              offsetof(DCOTransferRecord, spare) == offsetof(DCOTransferRecord, mutex) + sizeof(void*));
static_assert(sizeof(DCOUpdateBatchEntry) == 2 * sizeof(void*), "compared as a whole: no padding");
