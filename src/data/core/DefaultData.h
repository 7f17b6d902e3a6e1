// Default data and the freeing of inner handles, by descriptor handle, by
// data-space map entry and by flat descriptor. Inflate mode 0 gives a fresh
// default (cleared first), mode 1 completes only missing handles; deflate
// mode 1 frees every handle, mode 0 empties the top-level ones in place.
// Deflates answer the bytes released; a flat descriptor is turned into a
// descriptor for the call only.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

inline constexpr int32_t kInflateFresh = 0;
inline constexpr int32_t kInflateMissing = 1;
inline constexpr int32_t kDeflateEmpty = 0;
inline constexpr int32_t kDeflateDispose = 1;

// 1 for an empty descriptor, 2 out of memory, or the descriptor's error.
MgErr InflateDefDataTDR(TDR const& td, void* data);
MgErr InflateMissingDataTDR(TDR const& td, void* data);
// Frees the handles the datum holds, then a fresh default.
MgErr InflateDefData_Old(DSTM const* map, int32_t index, void* data);
MgErr InflateDefDataForCINDSTM(DSTM const* map, int32_t index, void* data);
// The flat descriptor at offset off of the owner's block: 1 when the block
// names no live owner, 42 when no descriptor can be built.
MgErr InflateDefDataForCIN(DSHandle flat, int32_t off, void* data);

int32_t DeflateDataTDR(TDR const& td, void* start, void* end);
int32_t DeflateDataTDR(TDR const& td, void* data);
int32_t DeflateSubDataTDR(TDR const& td, void* start, void* end);
int32_t DeflateData_Old(DSTM const* map, int32_t index, void* start, void* end);
int32_t DeflateSubData_OldDSTM(DSTM const* map, int32_t index, void* start, void* end);
int32_t DeflateDataWithStandardTop(DSTM const* map, int32_t index, void* data);

extern "C" {

int32_t DeflateData(uint8_t const* flat, void* start, void* end);
int32_t DeflateSubData(uint8_t const* flat, void* start, void* end);
int32_t DeflateSubData_Old(DSHandle flat, int32_t off, void* start, void* end);

}  // extern "C"

// Frees the handles of each element of the array (elements of elt after dims
// dimension words), as many as the dimension words give; a bounded array
// visits its bound, but never more element slots than the block holds. A
// count past 30 bits is reported and releases nothing.
int32_t DeflateArrayElts(TDR const& elt, int32_t dims, DSHandle h, TDRArrayBase const& array);
int32_t DeflateArrayEltsByDims(TDR const& elt, int32_t dims, DSHandle h);

// The entry descriptor's ShrinkData over [start, end) when start < end and
// neither of the entry's flag bits 0 and 1 is set; else 0.
int32_t ShrinkDSTMEntryData(DSTMEntry const& entry, void* start, void* end, int32_t mode);

// 1 when the datum is the default value of its type (element bytes only,
// padding ignored), else 0; 1 for an empty descriptor.
int32_t IsDefaultDefaultValue(TDR const& td, void const* data);

uint32_t MinU32(uint32_t a, uint32_t b);
