// The remote clients of one tag list: which client (an address and an id
// telling clients of one address apart) holds the list's current master.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

class TagIPList {
public:
    struct Entry {
        int32_t upToDate = 0;
        unsigned char address[256] = {};
        int32_t id = 0;
    };

    TagIPList();

    // The first entry of the address (a Pascal string, compared exactly)
    // and id, up to date when asked; null when none.
    Entry* Find(unsigned char const* address, int32_t id, bool requireUpToDate);
    // The client's entry, else the first free one (the table grows by 2),
    // gets upToDate 1; 0 or 2.
    MgErr Add(unsigned char const* address, int32_t id);
    void MarkForUpdate(unsigned char const* address, int32_t id);
    void MarkAllForUpdate();
    // 1 when the client was not up to date (and now is), else 0.
    int32_t AddIfNeeded(unsigned char const* address, int32_t id);
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};
