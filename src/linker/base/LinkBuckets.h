// The hash table of the link graph: every live link object and link
// reference sits in the bucket of its identity's hash (the simple name's),
// so everything of one simple name, in every context, shares a bucket.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"

inline constexpr int32_t kLinkBucketCount = 751;

struct LinkObjBucket {
    LinkObjList objects;
    LinkRefList refs;
};

// The kLinkBucketCount buckets from InitLinker to UnInitLinker; null outside.
extern LinkObjBucket* gBuckets;

// The bucket of a hash, or null without a table (or for a hash out of range).
LinkObjBucket* LinkBucket(int32_t hash);

// Makes the table unless it exists: false when memory failed ("InitLinker:
// failed to create gBuckets", level 4), leaving none.
bool CreateLinkBuckets();
// Destroys the buckets, last first, each one's references before its
// objects; the objects and references themselves are not touched.
void DestroyLinkBuckets();
