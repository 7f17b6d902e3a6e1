// Checking a resource map read from outside bytes and bringing it into the layout that lookups
// and edits rely on.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

namespace rsrc {

// Length of the map in memory: the map-size field of its header copy when it holds resources,
// else the 52 bytes of the empty map.
int32_t MapLength(uint8_t const* map);

// Checks a map against its block's header. map holds exactly the map's bytes as stored. The
// header copy must name the same magic, marker, version, type and creator as the header, the
// list offsets must lie in the map, every type's reference list and every name inside it, no
// more references than the map can hold, and no id twice in one type. Refused maps give 6, a lack
// of memory 2.
//
// Afterwards the map is in the layout this system writes (a map in another arrangement, with
// repeated type codes, empty types or names shared by references is rebuilt), every reference
// list is in ascending id order, every slot word is 0 and, when the map holds resources, the
// map-size field of the copy is the map's length. A copy whose map-size field is 32 or less is
// the empty map.
MgErr CheckMap(UHandle map, uint8_t const* header);

}  // namespace rsrc
