// The display update of one front-panel data object (DCO) with its chart
// histories, and a user's update of a control, packed after a protocol's
// header: n 12-byte display-object entries {int32 history block length,
// int32 points, int32 columns}, the value flattened (flag 4096), then the
// n history blocks.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr int32_t kFlatFlagDisplayUpdate = 4096;
inline constexpr int32_t kFlatFlagPanelData = 8192;
inline constexpr int32_t kDDOEntrySize = 12;

struct DCODisplayUpdate {
    int32_t packetSize = 0;   // 0: nothing built
    int32_t nDDOs = 0;
    int32_t valueSize = 0;
    int32_t payloadSize = 0;
};

// Payload of the display update at headerSize in the packet, grown as
// needed. prevX (prevXCount values) gives the points already sent of each
// display object. Without a data space, a data offset or a type, nothing.
MgErr BuildUpdateDCODisplayCore(DSHeader* ds, int32_t dco, UHandle packet, int32_t dataOffset, TDR const& dcoType,
                                bool withCharts, int32_t headerSize, uint32_t* prevX, int32_t prevXCount,
                                DCODisplayUpdate* out);

// The header words of a user update.
struct UserUpdateWords {
    int32_t dco;
    int32_t valueLength;
    int32_t nDDOs;
};

// Unflattens the value that follows the n entries into the DCO and tells
// the panel. 42 when the words do not fit the body (nothing written); 0
// without doing anything for a data space that is no VI's. tellHost sends
// the host-target display update too.
MgErr FinishUserUpdateDCODisplayCore(DSHeader* ds, UserUpdateWords const& words, UHandle body, int32_t bodySize,
                                     bool tellHost);

// The data space belongs to a VI of some context.
bool IsValidDataSpace(DSHeader* ds);
// The data space has a front-panel object table: its table offset is 376
// or more.
bool HasFPObjectTable(DSHeader const* ds);

// The history of chart ddo of the DCO was cleared: the host (when it shows
// the panel) and the VI's remote panels are told.
void ClearChartHistory(DSHeader* ds, int32_t dco, int32_t ddo);
// Only the host-target half of ClearChartHistory.
void ClearChartHistoryOnHost(DSHeader* ds, int32_t dco, int32_t ddo);
