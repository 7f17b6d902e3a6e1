// The history of one chart as a history block: int32 count of points
// written, the dimension sizes (points; and columns for rows), then the
// selected points flattened, oldest first. The size-only call takes the
// chart record's lock and keeps it; the write-mode call that must follow
// releases it.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DSTM;

struct ChartHistoryRequest {
    ProtectedStripChartRec* record = nullptr;
    TDR eltType;      // the element of the history array
    TDR historyType;  // the display object's type-map entry
    int32_t* prevX = nullptr;  // the points already sent, or null
};

// Size only: the block's size, the lock taken. Write mode (dest may be null:
// only the lock is released): the bytes written at dest, never past
// dest + room; points and columns given out.
int32_t GetStripChartHistory(ChartHistoryRequest const& req, uint8_t* dest, int32_t room, int32_t* points,
                             int32_t* columns, bool sizeOnly);

// The history array of the type-map entry: element 3 of element 0 of its
// cluster; empty when the entry does not have that form.
TDR ArrayTDRFromHistoryTMI(DSTM const* map, uint32_t typeIndex);
