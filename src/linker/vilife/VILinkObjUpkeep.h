// The upkeep of a VI's link objects: the VI behind a link object, the switch
// between reentrant and non-reentrant execution, and the renames that follow
// a new identity of the VI. User-interface thread only.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkObj;
class VirtualInstrument;

// viFlags3: a reentrancy switch is under way.
inline constexpr uint32_t kVIReentrancyChanging = 0x80000;

// The VI of a VI or custom-control object ('ZBIN', 'ZBCC'), the owner of a
// data-space object's data space ('VIDS'), the VI of a panel-heap object
// ('FPHP'); null for null and every other type.
VirtualInstrument* LinkObjGetVI(LinkObj* obj);

// Unpatches every reference to the VI's data-space object, sets or clears
// the reentrant bit and lets the object resolve them again. Nothing without
// a data space.
void ChangeVIReentrancy(VirtualInstrument* vi, int32_t reentrant);

// Renames the VI's link object and its data-space object to the VI's
// identity where they differ (the link object also tells its referrers);
// the result of the data-space object's rename, or 0.
MgErr RenameVILinkObjs(VirtualInstrument* vi);
