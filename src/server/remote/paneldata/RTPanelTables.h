// The data-space tables that panel data is read from: the front-panel data
// object (DCO) table, the extra DCO table of charts with its display-object
// records, and the chart history records they name. Every entry is checked
// to lie inside the data space before it is used.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "typedesc/core/descriptor/TDHandles.h"

// One display object of a chart entry, as compiled code lays it down.
struct ExtraDDORecord {
    uint32_t unused;
    uint32_t typeIndex;     // the history type in the type map
    uint32_t recordOffset;  // the chart history record
};

// Bit of a DCO entry's flag byte: the chart history is sent incrementally.
inline constexpr uint8_t kDCOFlagIncrementalChart = 0x04;

// 0 and the DCO's data offset, its cluster type and (when bit 0x04 of its
// flags is set) flag = 1. 1 when the VI has no table (an offset below the
// header), the index lies outside it, or the entry's index differs
// ("Corrupted FPDCOInfoTable"); the outputs are then left.
int32_t FindFPDCOInfo(DSHeader* ds, int32_t dco, int32_t* dataOffset, TDR* type, int32_t* flag);

// The display-object records of the DCO's chart entry and their count;
// null ("dcoIdx out of bounds") when no entry has the index.
ExtraDDORecord* FindExtraDCOInfo(DSHeader* ds, int32_t dco, int32_t* n);

// Every chart entry of the extra table that lies inside the data space, in
// table order: its DCO index and its number of display-object records.
std::vector<ExtraDCOEntry> ExtraDCOEntries(DSHeader* ds);

// The chart entry (its DCO index) and the index of its display-object
// record that names the chart history record at the offset; false when no
// record of the table names it.
bool FindChartRecordOwner(DSHeader* ds, uint32_t offset, int32_t* dco, int32_t* record);

// Element 1 of the DCO's cluster type; empty (reported with the caller's
// text) when the type is no cluster.
TDR DCOValueTypeOf(TDR const& dcoType, char const* badText);

// The DCO's value: after its transfer record, aligned for the type; null
// when size bytes there do not lie inside the data space.
void* DCOValueAt(DSHeader* ds, int32_t dataOffset, TDR const& valueType, int32_t size);

// The chart history record at the offset; null outside the data space.
ProtectedStripChartRec* ChartHistoryRecordAt(DSHeader* ds, uint32_t offset);

// The data space's type-map entry; empty outside the map.
TDR DSTypeMapEntry(DSHeader* ds, uint32_t index);
