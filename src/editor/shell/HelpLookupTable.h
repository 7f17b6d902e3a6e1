// The process-wide table from Pascal-string names to pairs of words for
// help look-ups. Keys are case-sensitive; the table owns copies of them.
#pragma once

#include <cstdint>
#include <map>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// Null keys sort after every other key; others compare by PStrCmp.
bool CmpPStrsForMap(unsigned char const* a, unsigned char const* b);

class HelpLookupTable {
public:
    struct Words {
        uint32_t word1;
        uint32_t word2;
    };

    ~HelpLookupTable();
    // A key already present keeps its words. 2 when memory runs out.
    MgErr Add(ConstPStr key, uint32_t word1, uint32_t word2);
    // The stored words of the key, null when absent.
    Words const* Find(ConstPStr key) const;

    static HelpLookupTable Singleton;

private:
    struct Less {
        bool operator()(unsigned char const* a, unsigned char const* b) const { return CmpPStrsForMap(a, b); }
    };
    std::map<unsigned char const*, Words, Less> m_entries;
};
