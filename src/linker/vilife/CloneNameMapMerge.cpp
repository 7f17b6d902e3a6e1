/*
 * Merges the host's map into the VI's in two passes: entries whose call site the host lacks go
 * first, then the host's entries are matched one by one. Both passes search without the number, as
 * the number is what may differ. A patched entry that would be dropped or renumbered stops the
 * merge, and changes made before it stay.
 */
#include "linker/vilife/CloneNameMapMerge.h"

#include <memory>

#include "linker/base/LinkGraphThread.h"
#include "linker/vilife/CloneNameMap.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";
constexpr MgErr kCloneInUse = bogusError;

// Drops the entries of call sites the host has not; 42 at one in use.
MgErr DropGoneCallSites(CloneNameMap* map, CloneNameMap const& host) {
    for (int32_t i = map->Size() - 1; i >= 0; --i) {
        if (host.Find(*map->At(i), false) >= 0)
            continue;
        if (map->At(i)->patched) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Clone in use on target went away on host!";
            return kCloneInUse;
        }
        DeleteCloneMapEntry(map->Take(i));
    }
    return mgNoErr;
}

// Takes the host's numbers and call sites; 42 at a renumbered one in use.
MgErr TakeHostCallSites(VirtualInstrument* vi, CloneNameMap* map, CloneNameMap* host) {
    for (int32_t i = host->Size() - 1; i >= 0; --i) {
        VINameMap const& hostEntry = *host->At(i);
        int32_t const at = map->Find(hostEntry, false);
        if (at < 0) {
            // Take moves the host's own entry into the map, so hostEntry is not read after it.
            // Counting down keeps the remaining indexes right.
            if (MgErr const err = map->InsertSorted(host->Take(i)))
                return err;
            continue;
        }
        VINameMap* const entry = map->At(at);
        if (entry->cNum == hostEntry.cNum)
            continue;
        if (entry->patched) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Clone in use on target changed name on host!";
            return kCloneInUse;
        }
        // Searches in this loop ignore the number and still work after the change; Sort at the end
        // restores the order by number.
        entry->cNum = hostEntry.cNum;
        // A parked clone keeps the name of its old number.
        if (VirtualInstrument* const parked = entry->cachedClone) {
            entry->cachedClone = nullptr;
            ReleaseParkedClone(parked);
        }
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Updated cNum in " << vi << " vinamemap!";
    }
    map->Sort();
    return mgNoErr;
}

}  // namespace

MgErr MergeCloneNameMap(CloneNameMap* hostMap, VirtualInstrument* vi) {
    AssertLinkGraphThread();
    std::unique_ptr<CloneNameMap> host(hostMap);
    if (!vi || !host)
        return mgArgErr;
    CloneNameMap* const map = vi->GetCloneNameMap();
    if (!map) {
        vi->SetCloneNameMap(host.release());
        return mgNoErr;
    }
    MgErr err = DropGoneCallSites(map, *host);
    if (!err)
        err = TakeHostCallSites(vi, map, host.get());
    // Matched entries are still in the host's map. Deleting the map alone would free them without
    // releasing clones they park.
    DisposeCloneMapEntries(host.get(), nullptr);
    return err;
}
