// Clone names and numbers: a clone is named as its source with its number
// ("%ld") as one more name segment, and a call site keeps its number in the
// source's clone name map. User-interface thread only.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class VirtualInstrument;

// The source's names plus the number as the last segment, in the source's
// context, with its path; 2 when it cannot be made.
MgErr MakeCloneIdentity(LinkIdentity const& source, int32_t cNum, LinkIdentity* out);

// The clone identity and number of the call site (caller, callerCNum,
// objId) of the reentrant VI. A call site without an entry gets the
// smallest number no entry holds and an entry, patched with mark; with
// mark an existing entry becomes patched. 2 when the map or the entry
// cannot be made (no entry is left).
MgErr NewCloneName(VirtualInstrument* vi, LinkIdentity* outIdentity, int32_t* outNum, LinkIdentity const& caller,
                   int32_t callerCNum, int32_t objId, int32_t mark);

// Reports a call site without a calling node, which goes on.
void ReportNoCallSiteObject();
