// Qualified names as texts (the segments of a name joined by ':') and the
// walks and builds of segment lists that the identities use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

class ZBSubString;

// Error of a null list.
inline constexpr MgErr kNullNameListErr = bogusError;

// Clears the list and fills it with the ':'-delimited segments of the text,
// in order, without escapes: ":a" gives "" and "a", "a::b" an empty middle
// segment, one trailing ':' no segment, an empty or null text no segments.
// A segment keeps its first 255 characters. 42 with a report for a null
// list; else 0 or the first insertion error.
MgErr DelimitedNameToCPStrList(LStr const* text, CPStrList* list);
MgErr DelimitedNameToCPStrList(ZBSubString const& text, CPStrList* list);

// Calls f(segment) for each segment in order, in time linear in the list.
template <class F>
void ForEachSegment(CPStrList const& list, F f) {
    int32_t const count = list.Count();
    ConstPStr s = count > 0 ? list.Get(0) : nullptr;
    for (int32_t i = 0; i < count; ++i, s += 1 + s[0])
        f(s);
}

// Builds the flat form of a segment list in linear time, then hands it over.
class SegmentListBuilder {
public:
    SegmentListBuilder();
    // The first len bytes of text (at most 255 kept).
    void Append(unsigned char const* text, std::size_t len);
    // The list receives the segments: 0 or its copy's error.
    MgErr StoreInto(CPStrList* list) const;

private:
    std::vector<int32_t> m_data;  // the count word, then the members' bytes
    std::size_t m_bytes;
    int32_t m_count = 0;
};
