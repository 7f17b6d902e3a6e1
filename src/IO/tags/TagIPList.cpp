/*
 * Remembers which remote clients hold the current master list, in a small table of reusable slots.
 * An entry with upToDate 0 is both a stale client and a free slot, so marking a client stale also
 * releases its place; a client whose slot was taken is simply unknown and counts as stale.
 */
#include "IO/tags/TagIPList.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kFirstEntries = 4;
constexpr size_t kEntryGrowth = 2;

bool SamePStr(unsigned char const* a, unsigned char const* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

}  // namespace

TagIPList::TagIPList() : m_entries(kFirstEntries) {}

// The pointer leads into the vector and is invalid once Add grows it.
TagIPList::Entry* TagIPList::Find(unsigned char const* address, int32_t id, bool requireUpToDate) {
    if (!address)
        return nullptr;
    for (Entry& e : m_entries)
        if (SamePStr(e.address, address) && e.id == id && (!requireUpToDate || e.upToDate))
            return &e;
    return nullptr;
}

MgErr TagIPList::Add(unsigned char const* address, int32_t id) {
    if (!address)
        return mgArgErr;
    // Stale entries are searched too, so a returning client revives its own slot and gets no
    // second one.
    if (Entry* e = Find(address, id, false)) {
        e->upToDate = 1;
        return mgNoErr;
    }
    auto free = std::find_if(m_entries.begin(), m_entries.end(), [](Entry const& e) { return e.upToDate == 0; });
    if (free == m_entries.end()) {
        try {
            m_entries.resize(m_entries.size() + kEntryGrowth);
        } catch (std::bad_alloc const&) {
            return mFullErr;
        }
        // The first of the two new slots: growing from 4 to 6 gives index 4.
        free = m_entries.end() - kEntryGrowth;
    }
    free->upToDate = 1;
    std::memcpy(free->address, address, static_cast<size_t>(address[0]) + 1);
    free->id = id;
    return mgNoErr;
}

void TagIPList::MarkForUpdate(unsigned char const* address, int32_t id) {
    if (Entry* e = Find(address, id, true))
        e->upToDate = 0;
}

void TagIPList::MarkAllForUpdate() {
    for (Entry& e : m_entries)
        e.upToDate = 0;
}

int32_t TagIPList::AddIfNeeded(unsigned char const* address, int32_t id) {
    if (Find(address, id, true))
        return 0;
    Add(address, id);
    return 1;
}
