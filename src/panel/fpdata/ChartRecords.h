// Chart histories of front-panel data objects: compiled code appends
// samples to a chart record's pending ring under the record's mutex; the
// panel update moves them into the history ring on the user-interface
// thread.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DSTM;

namespace zb::fpdata {

MgErr InitDisposeProtectedStripChartRec(DSHeader* ds, uint32_t offset, int32_t create);
MgErr WriteVectStripChartHistoryDataUID(DSHeader* ds, void* samples, int32_t count, uint32_t offset, int32_t ignored,
                                        void* a, void* b, void* c);
MgErr WriteVectChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, int32_t passed, void* a,
                                void* b, void* c);
MgErr WriteNonFlatVectChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, DSTM* map,
                                       uint32_t typeIndex, void* a, void* b, void* c);
MgErr Write2DStripChartHistoryData(DSHeader* ds, void* samples, int32_t count, uint32_t offset, DSTM* map,
                                   uint32_t typeIndex, void* a, void* b, void* c, void* d);
int32_t DCOContainsChart(DSHeader* ds, int32_t index);
// User-interface thread.
void UpdateChartHistoryRecord(DSHeader* ds, int32_t index);

// The record at the offset when it lies inside the data space; else null.
ProtectedStripChartRec* ChartRecordAt(DSHeader* ds, uint32_t offset);

}  // namespace zb::fpdata
