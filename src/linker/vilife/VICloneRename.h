// The clone side of a VI's rename: its clones follow the new name, and the
// clone maps of its subVIs learn the caller's new identity.
#pragma once

#include "vi/LinkIdentity.h"

class VirtualInstrument;

// A reentrant VI (viFlags 0x1000020) with clones gives each clone the VI's
// name with the clone's number as the last segment.
void RenameClones(VirtualInstrument* vi);
// In a reentrant VI's clone name map, the patched entries (every entry of a
// remotely executed VI) that name oldCaller get newCaller.
void RenameCallerInCloneMap(VirtualInstrument* vi, LinkIdentity const& oldCaller, LinkIdentity const& newCaller);
