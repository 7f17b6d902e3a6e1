// The callers of a busy VI that is not reentrant are blocked while it runs:
// its callers, a clone's owning caller and the VIs that hold a static
// reference to it.
#pragma once

#include <cstdint>

class VirtualInstrument;

namespace vistate {

void VIBlockCallers(VirtualInstrument* vi);
void VIUnblockCallers(VirtualInstrument* vi);
void VIBlockForBusyCallee(VirtualInstrument* vi);
void VIUnblockIfCalleesIdle(VirtualInstrument* vi);
// Mode 0 blocks, 1 unblocks every VI that refers to vi through a static
// VI reference marked for it.
void VIForStaticReferrers(VirtualInstrument* vi, int32_t mode);
bool VIStaticRefeesIdle(VirtualInstrument* vi);

}  // namespace vistate
