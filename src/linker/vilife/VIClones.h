// The clones of a reentrant VI, one for each call site: the call site's
// clone number from the source's clone name map, the clone handed out when
// a call is patched and parked (or dropped) when it is unpatched. User-
// interface thread only.
#pragma once

#include <cstdint>

#include "linker/vilife/VILinkObjUpkeep.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class DSLinkObj;
class VirtualInstrument;

// viFlags3: a clone parked in its call site's entry, kept for the next
// patch of that call site.
inline constexpr uint32_t kParkedCloneFlag = 0x100000;
// viFlags3 of a clone source: its reentrancy is being changed.
inline constexpr uint32_t kReentrancyChanging = kVIReentrancyChanging;

// The clone for the call site (caller, callerCNum, objId) of the reentrant
// VI: its parked clone, or a new one with a data space of its own entered in
// dsObj (null: the VI's data-space link object) and holding one purge
// protection and a 'ZBIN' link object, on the test set. Null after the
// alert when none can be made: an entry made for the call is removed, one
// there before is left as it was.
VirtualInstrument* NewCloneVI(VirtualInstrument* vi, LinkIdentity const& caller, int32_t callerCNum, int32_t objId,
                              DSLinkObj* dsObj);
// The alert of a call site that gets no clone of its own.
void AlertCloneFailed();
// What the data-space references call when they patch a call into a
// reentrant VI: NewCloneVI.
VirtualInstrument* GetCallSiteClone(VirtualInstrument* vi, LinkIdentity const& caller, int32_t callerCNum,
                                    int32_t objId, DSLinkObj* refee);

// The call site no longer uses clone number cNum. A clone given is parked
// in the entry (viFlags3 kParkedCloneFlag) for the next patch; without one
// the entry is deleted when its objId is 0 or drop is positive, releasing a
// clone it parks. Inconsistencies are only reported. Always 0.
MgErr UnpatchCloneName(VirtualInstrument* vi, int32_t cNum, LinkIdentity const& caller, int32_t callerCNum,
                       int32_t objId, VirtualInstrument* clone, int32_t drop);

// A VI loaded with its reentrancy switched off for the moment (viFlags
// 0x1000000; not remotely executed, not reserved for running) becomes
// reentrant again, its data space linked anew.
void RestoreReentrancy(VirtualInstrument* vi);

// Tests: while set, making the data space of a new clone fails as when
// memory is short.
void SetCloneCreationFailsForTest(bool fails);
