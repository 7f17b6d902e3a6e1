/*
 * Keeps a list of distinct tag filters, where two filters are the same when SameTagFilter finds
 * five fields equal.
 */
#include "IO/tags/TagTypes.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t kTagInfoGrowth = 10;

}  // namespace

// All five fields count, even those that displayFilter does not select.
bool SameTagFilter(CompatibilityTagInfo const& a, CompatibilityTagInfo const& b) {
    return a.kind == b.kind && a.typeClass == b.typeClass && a.displayFilter == b.displayFilter &&
           a.subTypeClass == b.subTypeClass && a.device == b.device;
}

bool TagInfoList::Contains(CompatibilityTagInfo const& info) const {
    return std::any_of(m_infos.begin(), m_infos.end(),
                       [&](CompatibilityTagInfo const& i) { return SameTagFilter(i, info); });
}

MgErr TagInfoList::Add(CompatibilityTagInfo const& info) {
    if (Contains(info))
        return mgNoErr;
    try {
        // Grows by ten places at a time. An info that lies in this list was already found by
        // Contains, so the move cannot invalidate the reference.
        if (m_infos.size() == m_infos.capacity())
            m_infos.reserve(m_infos.size() + kTagInfoGrowth);
        m_infos.push_back(info);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

// 0 means either already present or out of memory; use Add to tell them apart.
int32_t TagInfoList::AddIfNew(CompatibilityTagInfo const& info) {
    if (Contains(info))
        return 0;
    return Add(info) == mgNoErr ? 1 : 0;
}
