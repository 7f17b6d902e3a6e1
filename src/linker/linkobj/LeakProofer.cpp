// The leak proofer: while the close operation stops VIs, every savable link
// object that completes its creation is tracked, and those still alive at
// the end are purged.

#include "linker/linkobj/CloseOperation.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/CloseOperation";
// VIs of this type are never tracked.
constexpr int16_t kUntrackedVIType = 3;

}  // namespace

LinkObj::LeakProofer LinkObj::LeakProofer::gLeakProofer;

void LinkObj::LeakProofer::Start(int32_t purge) {
    if (running) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Starting leak proofer while leak proofer is already running";
        return;
    }
    purgeFlag = purge != 0;
    running = true;
    if (tracked.Size() > 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "Leak Proofer list is not empty when starting a leak proofing.";
        tracked.Clear();
    }
}

int32_t LinkObj::LeakProofer::Add(LinkObj* obj) {
    if (!obj || !running)
        return 0;
    if (VirtualInstrument const* const vi = CloseOpVIOf(obj))
        if (vi->GetVIType() == kUntrackedVIType)
            return 0;
    return tracked.Insert(obj, LinkObjList::kEnd) == mgNoErr ? 1 : 0;
}

int32_t LinkObj::LeakProofer::Remove(LinkObj* obj) {
    if (!obj || !running)
        return 0;
    int32_t found = 0;
    while (tracked.FindAndDelete(obj))
        found = 1;
    return found;
}

void LinkObj::LeakProofer::Collect(LinkObjList* out, bool active) {
    if (!active)
        return;
    *out = tracked;
    tracked.Clear();
}

void LinkObj::LeakProofer::Finish() {
    if (!running) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Finishing leak proofer while leak proofer is not running";
        return;
    }
    // A purge may take tracked objects with it; each is taken off the list
    // before its own purge.
    while (tracked.Size() > 0) {
        LinkObj* const obj = tracked[0];
        tracked.Delete(0);
        obj->Purge(0, purgeFlag ? 1 : 0);
    }
    running = false;
}
