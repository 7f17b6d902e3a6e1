// A clone name map sent by the development host replaces what this side
// knows of call sites, except for clones in use here.
#pragma once

#include "manager/report/MgErr.h"

class CloneNameMap;
class VirtualInstrument;

// Merges the host's map (taken over, always) into the VI's: call sites the
// host no longer has are dropped, numbers the host changed are taken, call
// sites new to this side are added. 42 when a call site in use here is
// missing or numbered anew on the host; the maps stay as far as merged.
// 1 without a VI or a host map.
MgErr MergeCloneNameMap(CloneNameMap* hostMap, VirtualInstrument* vi);
