/*
 * Splits ':'-delimited qualified names into segment lists. The LStr overload wraps its text as a
 * ZBSubString, and the ZBSubString overload scans it once, handing each segment to a
 * SegmentListBuilder. The builder grows one flat buffer, which StoreInto gives to the list whole,
 * so the list isn't touched until the scan is over.
 */
#include "vi/LinkNameSegments.h"

#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

// The first word is reserved for the count, so the segment bytes start at offset 4.
SegmentListBuilder::SegmentListBuilder() : m_data(1, 0), m_bytes(sizeof(int32_t)) {}

void SegmentListBuilder::Append(unsigned char const* text, std::size_t len) {
    std::size_t const kept = len > 255 ? 255 : len;
    std::size_t const end = m_bytes + 1 + kept;
    // Rounds up to whole words: a first segment of 4 bytes ends at 4 + 1 + 4 = 9 and needs 3
    // words. The byte pointer is taken only after this, since resizing may move the buffer.
    m_data.resize((end + sizeof(int32_t) - 1) / sizeof(int32_t));
    auto* const bytes = reinterpret_cast<unsigned char*>(m_data.data());
    bytes[m_bytes] = static_cast<unsigned char>(kept);
    // An empty segment is just its zero length byte.
    if (kept)
        std::memcpy(bytes + m_bytes + 1, text, kept);
    m_bytes = end;
    ++m_count;
}

MgErr SegmentListBuilder::StoreInto(CPStrList* list) const {
    if (m_count == 0) {
        list->Clear();
        return mgNoErr;
    }
    // The count goes into a copy, so the builder stays unchanged and can take more segments.
    std::vector<int32_t> data = m_data;
    data[0] = m_count;
    return list->Assign(reinterpret_cast<CPStr const*>(data.data()));
}

MgErr DelimitedNameToCPStrList(ZBSubString const& text, CPStrList* list) {
    if (!list) {
        DebugStream("linker/LinkIdentity", __LINE__, _rcsid_, kDWarn) << "Do not pass NULL to DelimitedNameToCPStrList";
        return kNullNameListErr;
    }
    unsigned char const* const s = text.Text();
    // A null text or a length of zero or less scans nothing, which leaves the list cleared.
    std::size_t const length = s && text.Length() > 0 ? std::size_t(text.Length()) : 0;
    SegmentListBuilder segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (s[i] != ':')
            continue;
        segments.Append(s + start, i - start);
        start = i + 1;
    }
    // Only text after the last ':' is left to add: "a:b" ends with start 2 < 3 and adds "b", while
    // "a:" ends with start 2 = length and adds nothing.
    if (start < length)
        segments.Append(s + start, length - start);
    return segments.StoreInto(list);
}

MgErr DelimitedNameToCPStrList(LStr const* text, CPStrList* list) {
    return DelimitedNameToCPStrList(text ? ZBSubString(text) : ZBSubString(static_cast<void const*>(nullptr), 0), list);
}
