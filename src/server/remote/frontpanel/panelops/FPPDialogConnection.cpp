/*
 * Searches for a controlling client, first at the data space's own VI and then up its chain of
 * callers, stopping at the nearest hit. The starting VI is tried without the lock; the chain is
 * followed under it.
 */
#include "server/remote/frontpanel/panelops/FPPDialogConnection.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "manager/threads/ThreadManager.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"

namespace {

// A longer chain than this is a loop of callers: the walk stops there.
constexpr int kMaxCallDepth = 100000;

VirtualInstrument* VIOf(DSHeader const* header) {
    return static_cast<VirtualInstrument*>(header->vi);
}

// The controlled VI of the header's, or null.
VirtualInstrument* Controlled(DSHeader const* header, Connection** conn) {
    // The VI is returned only with a controlling observer, so a null result means the search goes
    // on.
    VirtualInstrument* const vi = VIOf(header);
    return FindControllingRemoteObserver(vi, conn) ? vi : nullptr;
}

}  // namespace

int32_t FPPFindDialogConnection(DSHeader* header, Connection** conn, VirtualInstrument** vi) {
    *conn = nullptr;
    *vi = nullptr;
    if (!header)
        return 0;
    if ((*vi = Controlled(header, conn)))
        return 1;
    ThMutexLock const lock(header->viEntry.dsRights);
    DSHeader const* h = header;
    for (int depth = 0; depth < kMaxCallDepth; ++depth) {
        QElement* const owner = RelaxedLoad(h->viEntry.owner);
        // The chain ends at a data space with no owner, one owned by its own top element, or an
        // owner without a data space.
        if (!owner || owner == &h->topElement || !owner->ds)
            return 0;
        h = owner->ds;
        if ((*vi = Controlled(h, conn)))
            return 1;
    }
    return 0;
}
