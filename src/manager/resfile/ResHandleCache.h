// The two most recent (data handle, resource) pairs handed out by the resource manager's flat
// interface, so that asking about a handle right after getting it costs no search. Used under
// gRsrcRights.
#pragma once

#include "manager/memory/MemoryManager.h"

class Resource;

class ResHandleCache {
public:
    // The resource of the first pair holding h (h not null) whose resource still holds h.
    Resource* Lookup(UHandle h) const;
    // The pair becomes the most recent; the oldest is dropped.
    void Insert(UHandle h, Resource* r);
    void Empty();
    // Drops every pair of a resource that goes away.
    void Forget(Resource const* r);

private:
    struct Pair {
        UHandle handle;
        Resource* resource;
    };
    Pair m_pairs[2] = {};
};

extern ResHandleCache gResHandleCache;
