// The clone side of a VI's rename: its clones follow the new name, and the
// clone maps of its subVIs learn the caller's new identity.
#pragma once

#include "vi/LinkIdentity.h"

class VirtualInstrument;

// A reentrant VI (viFlags 0x1000020) with clones gives each clone the VI's
// name with the clone's number as the last segment.
void RenameClones(VirtualInstrument* vi);
// The entries of the VI's clone name map that name oldCaller get newCaller.
// The map is not built yet: nothing changes.
void RenameCallerInCloneMap(VirtualInstrument* vi, LinkIdentity const& oldCaller, LinkIdentity const& newCaller);
