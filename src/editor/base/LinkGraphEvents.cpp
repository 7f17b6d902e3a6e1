/*
 * Adapts the linker's bucket table to the interface the shell walks, and installs it with a load
 * check into the main event services. The adapter copies nothing, so a count or index taken before
 * a Purge may no longer hold after it.
 */
#include "editor/base/LinkGraphEvents.h"

#include "editor/base/LinkObjBuckets.h"
#include "editor/base/MainEventServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObj.h"

namespace {

// Walkers take their bucket range from the shell's own constant, so the build must stop if the
// linker's differs.
static_assert(LinkObjBuckets::kBucketCount == kLinkBucketCount);

// The buckets of the linker's table, read in place.
class LinkerBuckets final : public LinkObjBuckets {
public:
    // Only Count allows for a missing table; Context and Purge need one, and an index below the
    // current Count.
    int32_t Count(int32_t bucket) const override { return gBuckets ? Objects(bucket).Size() : 0; }
    ZBContext* Context(int32_t bucket, int32_t index) const override {
        return Objects(bucket)[index]->Identity().GetContext();
    }
    void Purge(int32_t bucket, int32_t index, int32_t purge, int32_t arg) override {
        Objects(bucket)[index]->Purge(purge, arg);
    }

private:
    static LinkObjList const& Objects(int32_t bucket) { return gBuckets[bucket].objects; }
};

// None while the linker has no table.
LinkObjBuckets* TheLinkerBuckets() {
    static LinkerBuckets buckets;
    return gBuckets ? &buckets : nullptr;
}

}  // namespace

void InstallLinkGraphEventServices() {
    MainEventServices& events = GetMainEventServices();
    events.linkObjBuckets = TheLinkerBuckets;
    events.loadUnderWay = [] { return gLoadState != nullptr; };
}
