// Adding and removing references in a resource map held in a handle, keeping the layout this
// system writes: type list at 52, reference lists behind it in type order with ids ascending,
// names last.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

namespace rsrc {

// Adds a reference of the type and id with attributes 0x02 (changed), data offset 0 and the slot;
// a name that is null or empty means none. A new type goes last. 14 when the type holds the id;
// the error of the one growth of the map, which then stays as it was. *entry receives the new
// reference's offset in the map.
MgErr AddEntry(UHandle map, uint32_t type, int32_t id, ConstPStr name, uint32_t slot, int32_t* entry);

// Removes the reference at entry, its name, and its type when it was the type's last; removing
// the last reference of the map leaves the empty map with map and data at 32, both empty.
void RemoveEntry(UHandle map, int32_t entry);

// Index of the type whose reference list holds entry, or -1.
int32_t TypeOfEntry(uint8_t const* map, int32_t entry);

}  // namespace rsrc
