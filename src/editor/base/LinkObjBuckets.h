// The link objects of the linker as the application shell walks them: 751
// hash buckets, each holding objects in order, each object in a context and
// able to purge itself (which may take it, or others, out of its bucket).
#pragma once

#include <cstdint>

class ZBContext;

class LinkObjBuckets {
public:
    static constexpr int32_t kBucketCount = 751;

    virtual ~LinkObjBuckets() = default;
    // The objects in the bucket now.
    virtual int32_t Count(int32_t bucket) const = 0;
    // The context of the identity of the object at the index.
    virtual ZBContext* Context(int32_t bucket, int32_t index) const = 0;
    // LinkObj::Purge(purge, arg) of the object at the index.
    virtual void Purge(int32_t bucket, int32_t index, int32_t purge, int32_t arg) = 0;
};
