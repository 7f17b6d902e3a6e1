// The copy routines that move one front-panel data object's value, chosen
// by the record's copy-routine byte (offset 44): each takes the data-space
// header, the DCO record and the addresses of the source and destination
// values.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

using DCOCopyRoutine = MgErr (*)(DSHeader* ds, DCORecord* record, void* src, void* dst);
inline constexpr int32_t kDCOCopyRoutineCount = 17;

extern "C" {

extern DCOCopyRoutine const gDCOCopyRoutines[kDCOCopyRoutineCount];

// Index 0 (also code procedure 13): a deep copy of the value's descriptor,
// element 1 of the datum's cluster, in the VI's context.
MgErr NormalVIDCOCopyProc(DSHeader* ds, DCORecord* record, void* src, void* dst);
// Index 14: a one-dimensional array of long strings. The destination gets
// the source's count; an empty source leaves it null.
MgErr CopyArrayOfLStrsProc(DSHeader* ds, DCORecord* record, void* src, void* dst);

}  // extern "C"

// The record's routine; an index past the table is reported and gives 1.
MgErr CopyDCOValue(DSHeader* ds, DCORecord* record, void* src, void* dst);
