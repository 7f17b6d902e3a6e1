/*
 * Keeps a reentrant VI's call-site entries in a sorted vector, searches it by bisection and
 * disposes of the clones that entries park. Find, InsertSorted and Sort share the ordering of
 * VINMCallerVIAndNodeCompare, and Find is right only while the vector follows it. The vector owns
 * the entries but not their parked clones: destroying an entry releases no clone, which is why
 * DeleteCloneMapEntry goes through ReleaseParkedClone.
 */
#include "linker/vilife/CloneNameMap.h"

#include <algorithm>
#include <new>

#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/ParallelDataSpaces.h"
#include "linker/linkclass/VIDisposal.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vilife/VIClones.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";

// Empty identities equal each other and sort before the rest, so Compare sees only two filled
// ones.
int32_t CompareIdentities(LinkIdentity const& a, LinkIdentity const& b) {
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    return a.Compare(b);
}

// Compares instead of subtracting, because a difference of two int32 values can overflow.
int32_t Order(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Its source's data-space link object, when the clone's data space is in
// its list.
DSLinkObj* ListingDSLinkObj(VirtualInstrument* clone) {
    VirtualInstrument* const source = clone->CloneSource();
    DataSpace* const main = source ? source->GetDataBlock() : nullptr;
    DSLinkObj* const dsObj = main ? FindDSLinkObj(main) : nullptr;
    DataSpace* const ds = clone->GetDataBlock();
    return dsObj && ds && dsObj->GetMultiPubList().Find(ds) >= 0 ? dsObj : nullptr;
}

}  // namespace

VINameMap CallSiteKey(LinkIdentity const& caller, int32_t callerCNum, int32_t objId, int32_t cNum) {
    VINameMap key;
    key.callerIdentity = caller;
    key.callerCNum = callerCNum;
    key.objId = objId;
    key.cNum = cNum;
    return key;
}

int32_t VINMCallerVIAndNodeCompare(VINameMap const& a, VINameMap const& b, bool withNum) {
    if (int32_t const c = CompareIdentities(a.callerIdentity, b.callerIdentity))
        return c < 0 ? -1 : 1;
    if (int32_t const c = Order(a.callerCNum, b.callerCNum))
        return c;
    if (int32_t const c = Order(a.objId, b.objId))
        return c;
    return withNum ? Order(a.cNum, b.cNum) : 0;
}

// Without the number, entries that differ only in cNum count as equal, and the index may be that
// of any of them.
int32_t CloneNameMap::Find(VINameMap const& key, bool withNum) const {
    int32_t lo = 0;
    int32_t hi = Size();
    while (lo < hi) {
        int32_t const mid = lo + (hi - lo) / 2;
        int32_t const c = VINMCallerVIAndNodeCompare(*At(mid), key, withNum);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The complement is negative even for place 0: ~0 is -1 and ~3 is -4, so a miss cannot be
    // mistaken for a hit at 0. Applying ~ again gives the place.
    return ~lo;
}

MgErr CloneNameMap::Insert(Entry entry, int32_t at) {
    try {
        m_entries.insert(m_entries.begin() + std::clamp(at, int32_t{0}, Size()), std::move(entry));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr CloneNameMap::InsertSorted(Entry entry) {
    // The search reads the entry, so it comes before the move. On a full duplicate the new entry
    // goes in at the index found, and both stay.
    int32_t const at = Find(*entry, true);
    return Insert(std::move(entry), at < 0 ? ~at : at);
}

CloneNameMap::Entry CloneNameMap::Take(int32_t i) {
    Entry entry = std::move(m_entries[static_cast<size_t>(i)]);
    // Later entries move down by one, so a loop that takes entries while it walks has to count
    // down.
    m_entries.erase(m_entries.begin() + i);
    return entry;
}

void CloneNameMap::Sort() {
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](Entry const& a, Entry const& b) { return VINMCallerVIAndNodeCompare(*a, *b, true) < 0; });
}

CloneNameMap* EnsureCloneNameMap(VirtualInstrument* vi) {
    CloneNameMap* map = vi->GetCloneNameMap();
    if (!map) {
        map = new (std::nothrow) CloneNameMap;
        vi->SetCloneNameMap(map);
    }
    return map;
}

void ReleaseParkedClone(VirtualInstrument* clone) {
    clone->SetVIFlags3(clone->GetVIFlags3() & ~kParkedCloneFlag);
    SetPurgeability(clone, 1);
    // A clone that is still not purgeable is only reported; its disposal goes on.
    if (!IsPurgeable(clone))
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Get RID of this DAMN VI!!";
    // A clone whose data space is in its source's list goes by way of that data space, any other
    // directly as a VI.
    if (DSLinkObj* const dsObj = ListingDSLinkObj(clone))
        DisposeParallelDS(clone->GetDataBlock(), dsObj);
    else
        DisposeCloneVI(clone);
}

void DeleteCloneMapEntry(CloneNameMap::Entry entry) {
    if (!entry)
        return;
    if (VirtualInstrument* const clone = entry->cachedClone) {
        // Cleared first, so that nothing reached during the release finds the clone through this
        // entry.
        entry->cachedClone = nullptr;
        ReleaseParkedClone(clone);
    }
}

void DisposeCloneMapEntries(CloneNameMap* map, VirtualInstrument* clone) {
    if (!map)
        return;
    if (!clone) {
        // Releasing a clone may reach the map again: take each entry out first.
        while (map->Size() > 0)
            DeleteCloneMapEntry(map->Take(map->Size() - 1));
        return;
    }
    for (int32_t i = map->Size() - 1; i >= 0; --i)
        if (map->At(i)->cachedClone == clone) {
            CloneNameMap::Entry entry = map->Take(i);
            entry->cachedClone = nullptr;
            return;
        }
}

void DisposeAllCloneMapEntries(VirtualInstrument* vi) {
    CloneNameMap* const map = vi ? vi->GetCloneNameMap() : nullptr;
    if (!map)
        return;
    // Emptied while the VI still holds the map, since a release may reach it; the field is then
    // cleared before the delete so that it does not name freed memory.
    DisposeCloneMapEntries(map, nullptr);
    vi->SetCloneNameMap(nullptr);
    delete map;
}
