/*
 * Keeps a LinkObjWatcher in the raw words of a PostedProcWatcher, so that the execution system can
 * ask later whether a data space belongs to the watched VI. Watch builds the watcher, WatchedOwns
 * asks it and EndWatch destroys it; the last two need a storage for which Watch answered true.
 */
#include "linker/PostedProcWatch.h"

#include <new>

#include "exec/dataspace/DataSpace.h"
#include "exec/sync/PostedProcHooks.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObjWatcher.h"
#include "linker/vilife/VILinkObjUpkeep.h"
#include "vi/VIExports.h"
#include "vi/VirtualInstrument.h"

namespace {

// Watch builds the watcher in place, so a LinkObjWatcher that outgrows the storage must stop the
// build instead of writing past it.
static_assert(sizeof(LinkObjWatcher) <= sizeof(PostedProcWatcher) &&
              alignof(LinkObjWatcher) <= alignof(PostedProcWatcher));

LinkObjWatcher* WatcherIn(PostedProcWatcher* storage) {
    // The watcher was created by placement new over the words, so the cast pointer needs
    // std::launder to refer to it.
    return std::launder(reinterpret_cast<LinkObjWatcher*>(storage->words));
}

LinkObjWatcher const* WatcherIn(PostedProcWatcher const* storage) {
    return std::launder(reinterpret_cast<LinkObjWatcher const*>(storage->words));
}

VirtualInstrument* VIOf(DataSpace* ds) {
    DSHeader const* const h = ds ? ds->Header() : nullptr;
    return h ? static_cast<VirtualInstrument*>(h->vi) : nullptr;
}

// The data space is the VI's own or one of those chained after it.
bool VIOwnsDataSpace(VirtualInstrument const* vi, DataSpace const* ds) {
    for (DataSpace const* d = vi->GetDataBlock(); d;) {
        if (d == ds)
            return true;
        DSHeader const* const h = d->Header();
        d = h ? static_cast<DataSpace const*>(h->nextDataSpace) : nullptr;
    }
    return false;
}

bool Watch(PostedProcWatcher* storage, DataSpace* ds) {
    VirtualInstrument* const vi = VIOf(ds);
    LinkObj* const obj = vi ? vi->GetLinkObj() : nullptr;
    // Nothing has been built in the storage at this point, so after false there is no watcher to
    // end.
    if (!obj)
        return false;
    new (storage->words) LinkObjWatcher(obj);
    return true;
}

bool WatchedOwns(PostedProcWatcher const* storage, DataSpace* ds) {
    LinkObj* const obj = WatcherIn(storage)->Get();
    VirtualInstrument const* const vi = obj ? LinkObjGetVI(obj) : nullptr;
    // A null object or VI answers false before the chain of data spaces is walked.
    return vi && VIOwnsDataSpace(vi, ds);
}

void EndWatch(PostedProcWatcher* storage) {
    // Only the destructor runs; the memory belongs to the PostedProcWatcher.
    WatcherIn(storage)->~LinkObjWatcher();
}

}  // namespace

void InstallPostedProcWatch() {
    gExecWatchDataSpaceVI.store(Watch);
    gExecWatchedVIOwns.store(WatchedOwns);
    gExecEndWatch.store(EndWatch);
    gExecFindVIByName.store(FindVIByName);
    gExecVIFlags5.store([](VirtualInstrument const* vi) { return vi->GetVIFlags5(); });
}
