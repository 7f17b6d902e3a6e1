// VI properties over the VI's callers and callees: their names (544, 545),
// their paths (640, 641) and the memory the callees take (541). Proxy
// callers (VI type 8) are never listed.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;

enum : MgErr { kVIPropCalleeBusyErr = 1000 };

// Qualified names into a string-array variable.
MgErr GetCallerCalleeNames(VirtualInstrument const* vi, bool callers, void* data);
// File paths into a path-array variable.
MgErr GetCallerCalleePaths(VirtualInstrument const* vi, bool callers, void* data);
// The sum over the callees of their data-space size and their own total;
// 1000 when a callee is not idle. A callee already on the walk (recursion)
// adds nothing again; the sum stops at the largest uint32.
MgErr GetCalleesMemory(VirtualInstrument const* vi, uint32_t* total);
