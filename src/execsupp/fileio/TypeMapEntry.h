// The descriptor a primitive names by its index in a type map.
#pragma once

#include <cstdint>

#include "typedesc/core/dstm/DSTM.h"

// Empty for no map or an index outside it (a negative index names no type).
inline TDR TypeMapEntry(DSTM const* map, int32_t index) {
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}
