// The data of a data space read from its flattened form, copied from another
// data space, and the data spaces made that way. Which entries take part
// follows their type-map flags: void (0x8) and not-saved (0x800) entries
// never; whole data (0x1, 0x2000); of a cluster flagged 0x4 or 0x40 its
// element 2, flagged 0x10 its elements 1 to 3, flagged 0x20 its element 3
// (elements counted from 0), the first of them skipped when reading with
// 0x200.
#pragma once

#include <cstdint>

#include "exec/dataspace/DataSpace.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class VirtualInstrument;

// Big-endian flattened data at the version of the flatten flags, in the
// context of the data space's VI; the first error.
MgErr ReadDataSpaceData(DataSpace* ds, int32_t count, void const* bytes, int32_t flags);
// The bytes ReadDataSpaceData would read of the data space's current data.
int32_t DataSpaceFlatSize(DataSpace* ds);
// Deep copies, in the destination VI's context; the subVI words of the call
// offsets and the first word of event-node data are cleared in the copy.
MgErr CopyDataSpaceData(DataSpace* dst, DataSpace* src);

// CreateDefault and ReadDataSpaceData; on error nothing is left.
DataSpace* NewDataSpaceFromFlatData(MgErr* err, VirtualInstrument* vi, int32_t alignment, int32_t count,
                                    void const* bytes, int32_t flags);
// CreateDefault at the source's alignment and CopyDataSpaceData.
DataSpace* CloneDataSpace(MgErr* err, VirtualInstrument* vi, DataSpace* src);

// The call-offset datum as (subVI, offset) pairs: the first word of each
// pair cleared.
void ModifyCallOffsetEntry(TDR const& td, void* datum);
// The first word of an event-node datum of 24 bytes or more cleared; a
// smaller datum is reported and kept.
void ModifyEventNodeEntry(TDR const& td, void* datum);
