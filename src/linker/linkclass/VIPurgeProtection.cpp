/*
 * Keeps the count that holds a VI in memory and decides whether the VI may be purged.
 * SetPurgeability moves the count by one and pulls it back into range when a step leaves it.
 * IsPurgeable looks at live references first, then leaves the answer to the link object if there
 * is one, and only otherwise tests the count and the VI's flags.
 */
#include "linker/linkclass/VIPurgeProtection.h"

#include <climits>

#include "exec/dataspace/CleanupTable.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/instr";
constexpr uint32_t kPxCallerPurgeable = 0x4000000;  // viFlags4
constexpr uint32_t kNeverPurgeable = 0x1000;        // viFlags3

// Raises the count to at least floor without losing concurrent changes.
void RaiseTo(std::atomic<int32_t>& count, int32_t floor) {
    int32_t v = count.load();
    // A failed exchange reloads v, so the loop also ends when another thread has already raised
    // the count to the floor.
    while (v < floor && !count.compare_exchange_weak(v, floor)) {
    }
}

}  // namespace

ThMutex PurgeMutex() {
    static ThMutex const s_mutex = ThMutexCreateForProcess("gPurgeMutex");
    return s_mutex;
}

int32_t SetPurgeability(VirtualInstrument* vi, int32_t purgeable) {
    if (!vi)
        return 0;
    std::atomic<int32_t>& count = vi->PurgeProtection();
    if (purgeable) {
        // fetch_sub gives the value before the change. From 2 the result is 1; from 0 it is -1,
        // which is reported and raised back to 0.
        int32_t const now = count.fetch_sub(1) - 1;
        if (now >= 0)
            return now;
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "SetPurgeability TRUE became negative for " << vi->Identity();
        RaiseTo(count, 0);
        return count.load();
    }
    int32_t const before = count.fetch_add(1, std::memory_order_relaxed);
    // The increment wraps at the top: the count stays at its highest value
    // rather than losing every protection.
    if (before == INT32_MAX) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "SetPurgeability FALSE was negative for " << vi->Identity();
        // INT32_MAX plus one has wrapped to INT32_MIN, the value first expected here. If another
        // thread has since made the count positive, the loop leaves it alone.
        int32_t v = INT32_MIN;
        while (v < 1 && !count.compare_exchange_weak(v, INT32_MAX)) {
        }
        return count.load();
    }
    int32_t const now = before + 1;
    if (now >= 1)
        return now;
    DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
        << "SetPurgeability FALSE was negative for " << vi->Identity();
    // A count of -3 gives -2 here and is raised to 1, so the protection just asked for holds.
    RaiseTo(count, 1);
    return count.load();
}

int32_t IsUnprotected(VirtualInstrument* vi) {
    if (!vi)
        return 0;
    ThMutex const mutex = PurgeMutex();
    ThMutexAcquire(mutex);
    int32_t expected = 0;
    // Exchanging 0 for 0 changes nothing; it only tells whether the count was 0 at that moment.
    bool const zero = vi->PurgeProtection().compare_exchange_strong(expected, 0);
    ThMutexRelease(mutex);
    return zero ? 1 : 0;
}

bool IsPurgeable(VirtualInstrument* vi) {
    // Live VI references keep a VI whether or not it has a link object:
    // their proxy callers and clones run in its data space.
    if (!vi || VIHasReferences(vi))
        return false;
    if (VILinkObj* obj = vi->GetLinkObj())
        return obj->CanBePurged();
    if (vi->GetVIType() == VirtualInstrument::kPxCallerVI && !(vi->GetVIFlags4() & kPxCallerPurgeable))
        return false;
    if (!IsUnprotected(vi))
        return false;
    return !(vi->GetVIFlags3() & kNeverPurgeable);
}

void DropAllPurgeProtection(VirtualInstrument* vi) {
    if (!vi)
        return;
    if (vi->IsClone()) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
            << "No clones should be coming through this code! The purgeability will get set wrong.";
        return;
    }
    // With no protection left to give back, the cleanup entries stay as well.
    if (IsUnprotected(vi))
        return;
    SetCleanupProc(nullptr, nullptr, nullptr, 0, 7, vi);
    while (vi->GetPurgeProtection() > 0)
        SetPurgeability(vi, 1);
}
