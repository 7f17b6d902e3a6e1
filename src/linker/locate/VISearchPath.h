// The VI search path as the file locators walk it: a copy of the list the
// start-up settings hold (folders and pseudo paths in order, an entry ending
// in "*" searched recursively) with the index of its "<foundvi>" entry.
// Before the settings are read the list is empty.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

struct Path_t;

class VISearchPathList {
public:
    VISearchPathList() = default;
    ~VISearchPathList();
    VISearchPathList(VISearchPathList const&) = delete;
    VISearchPathList& operator=(VISearchPathList const&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry (the list's own path), null out of range.
    Path_t** Entry(int32_t i) const;
    // The index of the "<foundvi>" entry, -1 without one.
    int32_t FoundVIIndex() const { return m_foundIndex; }

    // Copies of the paths replace the entries; 2 when memory is short (the
    // list is then empty).
    MgErr Assign(Path_t** const* entries, int32_t count, int32_t foundIndex);

private:
    void Clear();

    std::vector<Path_t**> m_entries;
    int32_t m_foundIndex = -1;
};

// A copy of the settings' search path into out; 0 or 2.
MgErr GetVISearchPath(VISearchPathList* out);
