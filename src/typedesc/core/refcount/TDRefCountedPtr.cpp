/*
 * Reports type-descriptor holders to a leak tracker under the holder's own address. The holders
 * load gTypeTracker and test it for null before they call the record functions, which use the
 * tracker unchecked.
 */
#include "typedesc/core/refcount/TDRefCountedPtr.h"

#include "manager/diag/DumpLeakInfo.h"
#include "manager/memory/AllocTracker.h"

namespace {

constexpr char kModule[] = "typedesc/TDRefCountedPtr";

intptr_t HolderKey(TDRefCountedPtr const* holder) {
    return reinterpret_cast<intptr_t>(holder);
}

}  // namespace

std::atomic<AllocTracker*> gTypeTracker{nullptr};

void InitTypeLeakTracking() {}

void DumpTypeLeaks() {
    // The exchange hands the tracker to one caller alone, so a second dump finds null and returns.
    AllocTracker* tracker = gTypeTracker.exchange(nullptr);
    if (!tracker)
        return;
    DumpLeakInfo(tracker, 0, "Type descriptor Leaks", "zbtypeleaks.txt");
    DisposeAllocTracker(tracker);
}

void TDRefCountedPtrRecordRelease(AllocTracker* tracker, TDRefCountedPtr const* holder) {
    tracker->RecordReleaseItem(HolderKey(holder));
}

void TDRefCountedPtrRecordNew(AllocTracker* tracker, TDRefCountedPtr const* holder) {
    tracker->RecordNewItemLong(HolderKey(holder), 0, kModule, __LINE__);
}
