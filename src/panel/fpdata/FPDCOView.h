// One front-panel data object as the transfer operations see it: its entry
// of the data space's table, its transfer record and the panel and transfer
// values, each checked to lie inside the data space.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DataSpace;
class VirtualInstrument;

namespace zb::fpdata {

// Bytes and words of a table entry.
inline constexpr int kEntByteCompare = 6;
inline constexpr int kEntValueSize = 16;
inline constexpr int kEntNoShrinkCount = 22;
inline constexpr int kEntTwoWords = 23;
inline constexpr int kEntTransferValue = 28;
inline constexpr int kEntEltSize = 36;
inline constexpr int kEntHeaderSize = 42;
inline constexpr int kEntDims = 43;
inline constexpr uint8_t kEntFlagChart = 0x4;

// Notify flags of a transfer record.
inline constexpr uint8_t kNotifyNoLocal = 0x1;
inline constexpr uint8_t kNotifyRemote = 0x4;

// The values as the engine runs them: threaded, so every record has a mutex.
inline constexpr bool kThreadedApp = true;

struct DCOView {
    DSHeader* ds = nullptr;
    DCORecord* entry = nullptr;
    DCOTransferRecord* record = nullptr;
    uint8_t* panel = nullptr;
    uint8_t* transfer = nullptr;
    int32_t size = 0;

    uint8_t Byte(int offset) const;
    int32_t Word(int offset) const;
    bool ByteComparable() const { return Byte(kEntByteCompare) != 0; }
    VirtualInstrument* VI() const { return static_cast<VirtualInstrument*>(ds->vi); }
    // Element 1 of the object's cluster.
    TDR ValueType() const;
};

// False for a data space without a table, an index past its count, or a
// record or value outside the data space. The values are slotSize bytes,
// or the entry's value size when it is 0.
bool ViewDCO(DSHeader* ds, int64_t index, DCOView* view, int32_t slotSize = 0);

// The data space of the VI (its first, then each next one) that is ds; null
// when ds is not one of them.
DataSpace* FindVIDataSpace(VirtualInstrument* vi, DataSpace* ds);

// The data space has a panel that is shown: the attached panel and its
// shown byte.
bool PanelShown(DSHeader const* ds);
// The data space wants panel updates (set while a panel is attached).
bool WantsPanelUpdates(DSHeader const* ds);

}  // namespace zb::fpdata
