// An ordered list of Pascal strings: the qualified name of a typedef, the
// names of the libraries that own it, outermost first, then its own.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/MgErr.h"
#include "manager/zbstring.h"

class TDDataReader;
class TDDataWriter;

class TDNameList {
public:
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    // Member i, i pinned to the members; null for an empty list.
    ConstPStr operator[](int32_t i) const;
    ConstPStr Last() const { return (*this)[GetCount() - 1]; }

    // Inserts a copy before member at (negative or past the end appends);
    // 1 for a null string, 2 when memory is short.
    MgErr Insert(ConstPStr s, int32_t at);
    // Makes this list a copy of the other; 2 (list unchanged) when memory is short.
    MgErr CopyFrom(TDNameList const& other);
    void Clear() { m_items.clear(); }

    // Pairwise PStrCmp (PStrCaseCmp) over the common count, the first
    // difference; else the difference of the counts.
    int32_t Compare(TDNameList const& other) const;
    int32_t CompareNoCase(TDNameList const& other) const;

    // The count as I32, then each member as a Pascal string without padding;
    // the writer's error.
    MgErr Flatten(TDDataWriter* writer) const;
    // Empties the list and reads it back; stops at the first insertion or
    // reader error and returns it. A negative count is 1.
    MgErr UnFlatten(TDDataReader* reader);

private:
    template <typename Cmp>
    int32_t CompareWith(TDNameList const& other, Cmp cmp) const;

    std::vector<std::vector<uint8_t>> m_items;
};

// The empty list that null typedef handles answer.
extern TDNameList const gEmptyTDNameList;
