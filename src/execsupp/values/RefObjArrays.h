// Arrays of refnum objects for compiled code: sizing arrays of names and of
// 32-bit numbers, and converting those to and from arrays of instrument or
// user-defined refnums (names find or make their objects; refnums give the
// names of their objects).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

// *array holds count elements (a null handle for none); strings past the
// count are freed, new ones are empty. 1 for a null variable or a negative
// count.
MgErr ResizeStrArray(DSHandle* array, int32_t count);
MgErr ResizeUIntArray(DSHandle* array, int32_t count);

// Names (a one-dimensional string array) into refnums of the array type of
// entry index of the map, and the reverse; complete makes a missing string
// array an empty one after a successful copy.
MgErr CpyCvtStrArrayToRsrcObjArray(DSHandle strings, DSTM const* map, int32_t index, DSHandle* refnums);
MgErr CpyCvtRsrcObjArrayToStrArray(DSTM const* map, int32_t index, DSHandle refnums, DSHandle* strings,
                                   int32_t complete);
// 32-bit numbers into refnums of that array type, and the reverse.
MgErr CpyCvtUIntArrayToRsrcObjArray(DSHandle numbers, DSTM const* map, int32_t index, DSHandle* refnums);
MgErr CpyCvtRsrcObjArrayToUIntArray(DSTM const* map, int32_t index, DSHandle refnums, DSHandle* numbers);
