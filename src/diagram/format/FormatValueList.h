// The value list of the format and scan nodes: a result word, then one
// (type-map index, data pointer) pair per value, in the host's own layout.
#pragma once

#include <cstddef>
#include <cstdint>

class DSTM;
class TDR;

struct FormatValuePair {
    uint32_t index;
    void* data;
};

struct FormatValueList {
    int32_t result;
    FormatValuePair first;
};

inline FormatValuePair* FormatPairs(FormatValueList* list) { return list ? &list->first : nullptr; }

// The descriptor of pair i's value; gNullTD for a bad index or no map.
TDR const& FormatPairTD(DSTM const* map, FormatValuePair const* pairs, int32_t i);
