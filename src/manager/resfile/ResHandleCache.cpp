#include "manager/resfile/ResHandleCache.h"

#include "manager/resfile/ResChain.h"

ResHandleCache gResHandleCache;

Resource* ResHandleCache::Lookup(UHandle h) const {
    if (!h)
        return nullptr;
    for (Pair const& p : m_pairs) {
        if (p.handle == h && p.resource->ContainsHandle(h))
            return p.resource;
    }
    return nullptr;
}

void ResHandleCache::Insert(UHandle h, Resource* r) {
    m_pairs[1] = m_pairs[0];
    m_pairs[0] = {h, r};
}

void ResHandleCache::Empty() {
    m_pairs[0] = m_pairs[1] = {};
}

void ResHandleCache::Forget(Resource const* r) {
    for (Pair& p : m_pairs) {
        if (p.resource == r)
            p = {};
    }
}
