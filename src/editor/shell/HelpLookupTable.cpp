#include "editor/shell/HelpLookupTable.h"

#include <cstring>
#include <new>


HelpLookupTable HelpLookupTable::Singleton;

bool CmpPStrsForMap(unsigned char const* a, unsigned char const* b) {
    if (!a)
        return false;
    if (!b)
        return true;
    return PStrCmp(a, b) < 0;
}

HelpLookupTable::~HelpLookupTable() {
    for (auto& entry : m_entries)
        delete[] entry.first;
}

MgErr HelpLookupTable::Add(ConstPStr key, uint32_t word1, uint32_t word2) {
    size_t const size = key ? static_cast<size_t>(PStrLen(key)) + 1 : 0;
    auto* const copy = key ? new (std::nothrow) unsigned char[size + 1] : nullptr;
    if (key && !copy)
        return mFullErr;
    if (copy)
        std::memcpy(copy, key, size);
    try {
        if (!m_entries.emplace(copy, Words{word1, word2}).second && copy)
            delete[] copy;
    } catch (std::bad_alloc const&) {
        if (copy)
            delete[] copy;
        return mFullErr;
    }
    return mgNoErr;
}

HelpLookupTable::Words const* HelpLookupTable::Find(ConstPStr key) const {
    auto const it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}
