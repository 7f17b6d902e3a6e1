/*
 * Hands elements stopped in a VI to the debugging client that controls it, through handlers stored
 * in gExecDebugHooks. A stopped element moves from the data space's wait queue to its
 * single-stepping queue under the data space's rights, and an event is then posted to tell the
 * client. When debugging ends, the held elements go back to the run queue.
 */
#include "server/remote/frontpanel/debug/RDElementStops.h"

#include "editor/events/InternalMessages.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/ExecQueue.h"
#include "server/remote/connections/RTRemoteVIEvent.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"
#include "vi/VirtualInstrument.h"

namespace {

// Takes the parked element out of the wait queue; false when it is not
// parked there (released meanwhile).
bool Unpark(DSHeader* ds, QElement* element) {
    return ds->waitQueue && ElementIsLinked(element) && RemQUnprotected(ds->waitQueue, element) == 1;
}

}  // namespace

void RDElementStopped(DSHeader* ds, QElement* element) {
    // A null ds gives a null vi, for which no connection is found, so the element is left where it
    // is.
    VirtualInstrument* const vi = ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
    if (!element || !RDFindVIConnection(vi))
        return;
    {
        // The test, the removal and the requeueing share one hold; the block ends before the event
        // is posted, so the rights are not held then.
        DSRightsHold rights(ds);
        if (!Unpark(ds, element))
            return;
        if (DSSingleStepStop(ds, element) != mgNoErr) {
            // The element has already left the wait queue, so without this it would be on no queue
            // and could not be released.
            EnQUnprotected(ds->waitQueue, element);
            return;
        }
    }
    // Sent on the user-interface thread, which finds the connection again.
    intptr_t const words[] = {kMsgSendToHost, kFPServerDoMultiDebugStep, reinterpret_cast<intptr_t>(vi->GetLinkObj()),
                              0, 0, reinterpret_cast<intptr_t>(element), 0, 0, 0};
    RTPostZBEvent(words);
}

void RDDebuggingEnded(VirtualInstrument* vi) {
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    DSSingleStepEmptyIntoRunQ(ds ? ds->Header() : nullptr);
}

void InstallRDElementStops() {
    gExecDebugHooks.remoteElementStopped.store(RDElementStopped);
    gExecDebugHooks.remoteElementReleased.store([](DSHeader*, QElement*) {});
    gExecDebugHooks.remoteHighlightRemoved.store([](DSHeader*, QElement*) {});
    gExecDebugHooks.remoteDebuggingEnded.store(RDDebuggingEnded);
}
