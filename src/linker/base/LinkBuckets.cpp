#include "linker/base/LinkBuckets.h"

#include <new>

#include "linker/base/LinkGraphThread.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

LinkObjBucket* gBuckets = nullptr;

LinkObjBucket* LinkBucket(int32_t hash) {
    if (!gBuckets || hash < 0 || hash >= kLinkBucketCount)
        return nullptr;
    return &gBuckets[hash];
}

bool CreateLinkBuckets() {
    AssertLinkGraphThread();
    if (gBuckets)
        return true;
    try {
        // new[] keeps the count in front and destroys what it built, last
        // first, when a constructor throws.
        gBuckets = new LinkObjBucket[kLinkBucketCount];
    } catch (std::bad_alloc const&) {
        DebugStream("linker/initlink", __LINE__, _rcsid_, kDAbort) << "InitLinker: failed to create gBuckets";
        return false;
    }
    return true;
}

void DestroyLinkBuckets() {
    AssertLinkGraphThread();
    // Elements go last first; in each, members in reverse: references, then objects.
    delete[] gBuckets;
    gBuckets = nullptr;
}
