// The permanent operations on a VI's own link objects: finding the link
// object of its heap or data space, and the rename that moves the VI, heap
// and data-space link objects, the saved data-space paths, the clones, the
// instance VIs and the callers' references to a new identity at once.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class HeapLinkObj;
class LinkRef;
class VirtualInstrument;
struct Path_t;

// The heap link object bound to exactly this heap handle: of the heap's
// kind, under the identity of the heap's VI. Null when none.
HeapLinkObj* GetLinkObj(unsigned char** heap);

// Gives the VI a new identity. action 0 renames the link objects with
// ReferAction 2, else 1; unused is not used. Nothing for the own identity.
MgErr ChangeVIName(VirtualInstrument* vi, LinkIdentity const& newIdent, int32_t action, int32_t unused);

// Gives the VI a new name and path (path state 2); a library member keeps
// its library's name segments in front of the name. Then ChangeVIName.
MgErr RenameVI(VirtualInstrument* vi, unsigned char const* name, Path_t** path, int32_t action, int32_t unused);
