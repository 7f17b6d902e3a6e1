/*
 * Deletes the pending requests that a reset must free on each server connection, then has the
 * queued messages written.
 */
#include "server/remote/frontpanel/panelops/FPPResetAsyncRefs.h"

#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"

void FPPResetAsyncRefs() {
    for (MagicCookie_t const id : FPConnectionIDs()) {
        auto* const conn = dynamic_cast<FPServerConnection*>(ResolveConnectionID(id));
        if (!conn)
            continue;
        FPAsyncRefList& refs = conn->AsyncRefs();
        // Walks from the end so that removing an entry does not shift those still to be visited.
        // The delete depends on Remove succeeding, so a reference this list no longer holds is not
        // freed here.
        for (int32_t i = refs.Count(); i-- > 0;) {
            FPAsyncRef* const ref = refs.Nth(i);
            if (ref && ref->NeedReset() && refs.Remove(ref))
                delete ref;
        }
    }
}

void FPPFlushForReset() {
    FPPResetAsyncRefs();
    FPPWriteAllPendingMsges();
}
