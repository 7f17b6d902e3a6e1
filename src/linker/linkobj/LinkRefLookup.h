// Finding references by the identity they name, and resolving the
// references an object holds.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "manager/report/MgErr.h"

class LinkIdentity;
class LinkObj;
class LinkRef;
class LoadState;

// The first reference of the list whose identity equals id (names ignoring
// case, and context) and that is of the type: exactly (exact nonzero), or
// inheriting from it; null when none.
LinkRef* FindLinkRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t type, int32_t exact);
// A saved reference the refer already holds (of the type or inheriting from
// it), reported at level 2 as "Purging redundant ..." for the reader to drop;
// null when there is none.
LinkRef* FindRedundantLinkRef(LinkObj* refer, LinkIdentity const& id, uint32_t type);
// The same over the bucket of the identity.
LinkRef* FindLinkRef(LinkIdentity const& id, uint32_t type, int32_t exact);
// Resolve of every reference the object holds, in list order. 0.
MgErr ResolveAllRefsOf(LinkObj* obj, LoadState* ls);
