#include "editor/vistate/ContextVIReset.h"

#include <unordered_set>
#include <vector>

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/VIExecState.h"
#include "linker/vilife/VIPurge.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "context/ZBContext";
constexpr uint32_t kRunContinuously = 0x400;  // instrState
constexpr uint32_t kActiveOrReserved = 0x6;

uint32_t StateOf(VirtualInstrument const* vi) {
    return vi->GetExecState() & 0xF;
}

bool HeldByCaller(VirtualInstrument const* vi) {
    DataSpace* const ds = vi->GetDataBlock();
    DSHeader* const h = ds ? ds->Header() : nullptr;
    return h && RelaxedLoad(h->callerHolds);
}

// The callers whose run or reservation holds the VI reserved.
int32_t ReservingCallers(VirtualInstrument const* vi) {
    int32_t count = 0;
    VirtualInstrument::CallersIter it(vi);
    for (VirtualInstrument* caller = it.Reset(); caller; caller = it.Next())
        if (StateOf(caller) & kActiveOrReserved)
            ++count;
    return count;
}

// Reports what the VI's state model does not account for; false then.
bool Consistent(VirtualInstrument const* vi) {
    bool consistent = true;
    int32_t const reserved = vi->GetReserveCount();
    if (reserved != ReservingCallers(vi)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << vi << " has " << reserved << " number of un-accounted reservedCount";
        consistent = false;
    }
    if (IsRunningState(StateOf(vi))) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << vi << "'s state =" << static_cast<int32_t>(StateOf(vi)) << " is in invalid state";
        consistent = false;
    }
    return consistent;
}

// The VIs on the context's list now.
std::unordered_set<VirtualInstrument*> ListedVIs(ZBContext const* context) {
    std::unordered_set<VirtualInstrument*> listed;
    for (VirtualInstrument* vi = context->FirstVI(); vi; vi = vi->NextInTestSet())
        listed.insert(vi);
    return listed;
}

}  // namespace

bool VIIsActive(VirtualInstrument const* vi) {
    if (!vi)
        return false;
    uint32_t const s = StateOf(vi);
    if (s == 2 || s == 6 || s == 7 || s == 9 || s == 12)
        return true;
    if (HeldByCaller(vi))
        return true;
    return (s == 1 || s == 5 || s == 13) && (vi->GetVIInstrState() & kRunContinuously);
}

MgErr ResetContextActiveVIs(ZBContext* context, int32_t) {
    if (!context)
        return mgArgErr;
    // A reset may close VIs at once (the release of a last reference at the
    // end of a run): the list is read again after each one, and only the VIs
    // still on it are touched.
    std::vector<VirtualInstrument*> vis;
    for (VirtualInstrument* vi = context->FirstVI(); vi; vi = vi->NextInTestSet())
        vis.push_back(vi);
    std::unordered_set<VirtualInstrument*> listed(vis.begin(), vis.end());
    for (VirtualInstrument* vi : vis) {
        if (listed.contains(vi) && VIIsActive(vi)) {
            context->ResetVI(vi->GetDataBlock(), 1);
            listed = ListedVIs(context);
        }
    }
    bool reported = false;
    for (VirtualInstrument const* vi = context->FirstVI(); vi; vi = vi->NextInTestSet())
        reported = !Consistent(vi) || reported;
    return reported ? CleanUpTestSet(0, 0, context) : mgNoErr;
}
