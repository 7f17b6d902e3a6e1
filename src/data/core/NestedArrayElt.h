// The element type of the array nested in a datum of the data space: the
// datum is a cluster whose element 0 is a cluster whose element 3 is an
// array.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/dstm/DSTM.h"

// With a data-space block, the map index is the int32 at offset + 56 of the
// block and the map that of the data space (see SetDataSpaceTypeMap);
// otherwise index and map are taken as given. Without tmIndex the call is
// reported ("Missing tm index.") and nothing is written; else *tmIndex
// receives -1 and *elt (when given) the element type, the empty descriptor
// when the datum is not laid out so or the index lies outside the map.
void NestedArrayEltTD(UHandle dsBlock, int32_t offset, int32_t* tmIndex, DSTM const* map, int32_t index,
                      TDR* elt);

// The type map of a data space, which the execution system installs;
// without it a data-space block has no map.
using DataSpaceTypeMapFn = DSTM const* (*)(UHandle dataSpace);
void SetDataSpaceTypeMap(DataSpaceTypeMapFn fn);
