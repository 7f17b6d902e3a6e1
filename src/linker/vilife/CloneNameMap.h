// The clone name map of a reentrant VI: one entry for each call site that
// was given a clone number, sorted by the call site's key (caller identity,
// caller's clone number, calling node) and, where asked, the number. An
// entry may park the call site's clone for its next patch. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class VirtualInstrument;

struct VINameMap {
    int32_t patched = 0;      // 1 while the call site uses the number
    int32_t cNum = 0;         // the clone number, 1 or more
    int32_t callerCNum = 0;   // clone number of the calling VI, 0 for none
    int32_t objId = 0;        // the calling node; 0 for no object
    LinkIdentity callerIdentity;  // of the caller, or of its clone source
    VirtualInstrument* cachedClone = nullptr;  // a parked clone
};

// The key of a call site, with a number for searches that take it.
VINameMap CallSiteKey(LinkIdentity const& caller, int32_t callerCNum, int32_t objId, int32_t cNum = 0);

// Caller identity, caller's clone number, then node; with withNum equal
// keys by clone number.
int32_t VINMCallerVIAndNodeCompare(VINameMap const& a, VINameMap const& b, bool withNum);

class CloneNameMap {
public:
    using Entry = std::unique_ptr<VINameMap>;

    int32_t Size() const { return static_cast<int32_t>(m_entries.size()); }
    VINameMap* At(int32_t i) const { return m_entries[static_cast<size_t>(i)].get(); }
    // The index of an entry with the key of key (and its number with
    // withNum), or the complement of the place it would go.
    int32_t Find(VINameMap const& key, bool withNum) const;
    // Takes the entry in at the index; 2 when the list cannot grow (the
    // entry is then gone).
    MgErr Insert(Entry entry, int32_t at);
    // At its sorted place (with the number).
    MgErr InsertSorted(Entry entry);
    // Takes the entry out.
    Entry Take(int32_t i);
    // Sorts with the number.
    void Sort();

private:
    std::vector<Entry> m_entries;
};

// The VI's map, made empty when it has none; null when memory is short.
CloneNameMap* EnsureCloneNameMap(VirtualInstrument* vi);
// Releases a clone taken out of its entry: its mark cleared, its purge
// protection given back, its data space disposed with its link objects.
void ReleaseParkedClone(VirtualInstrument* clone);
// Deletes an entry taken out of its map, releasing a clone it parks.
void DeleteCloneMapEntry(CloneNameMap::Entry entry);
// From the last entry to the first: without a clone every entry is deleted;
// with one, only the first entry that parks it, without releasing it.
void DisposeCloneMapEntries(CloneNameMap* map, VirtualInstrument* clone);
// Deletes every entry of the VI's map and the map; the field is cleared.
void DisposeAllCloneMapEntries(VirtualInstrument* vi);
