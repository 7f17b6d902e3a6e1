#include "exec/kernel/PriorityInheritance.h"

#include <algorithm>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/kernel/ExecSystems.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "exec/sched/VIExecState.h"

namespace {

// VI flag word 1: reentrant, or a clone's own data space.
constexpr uint32_t kReentrantOrClone = 0x1000020;
constexpr int32_t kNoPriority = -1;

template <class Fn>
void ForEachDataSpace(VirtualInstrument const* vi, Fn fn) {
    for (DataSpace* ds = VICodeMainDataSpace(vi); ds && ds->Header();
         ds = static_cast<DataSpace*>(ds->Header()->nextDataSpace))
        fn(ds->Header());
}

// The effective priority the data space inherits, and the one it had before
// (kNoPriority when nothing is inherited, so that it counts as changed).
struct Inherited {
    int32_t priority;
    int32_t previous;
};

Inherited InheritedPriority(VirtualInstrument const* vi, DSHeader const* h) {
    int32_t const own = h->ownPriority;
    if (ExecVIFlags(vi) & kReentrantOrClone) {
        auto const* const caller = static_cast<DataSpace const*>(h->callerDataSpace);
        DSHeader const* const ch = caller ? caller->Header() : nullptr;
        if (!ch)
            return {own, kNoPriority};
        return {std::max<int32_t>(own, ch->priority), h->priority};
    }
    std::vector<VirtualInstrument*> const callers = ExecVICallers(vi);
    if (callers.empty())
        return {own, kNoPriority};
    int32_t best = own;
    for (VirtualInstrument* const caller : callers)
        ForEachDataSpace(caller, [&](DSHeader* ch) { best = std::max<int32_t>(best, ch->priority); });
    return {best, h->priority};
}

}  // namespace

void DSFollowPriority(DSHeader* ds, int32_t priority) {
    int32_t const row = std::clamp(priority == kSubroutinePriority ? kNormalPriority : priority, 0,
                                   kNumExecPriorities - 1);
    ds->execSystem = SystemForPriorityAndClass(priority, ds->execClass);
    ds->priorityRow = GetExecSystemTables().byPriority[row];
}

namespace {

// A data space that inherits nothing counts as changed, so that its callees
// are walked; a VI walked for that reason alone is not walked again in the
// same pass (a VI that calls itself would otherwise never stop).
void MarkChanged(VirtualInstrument* vi, std::vector<VirtualInstrument*>& walked) {
    if (!vi || !IsRunnableVIType(ExecVIType(vi)))
        return;
    bool changed = false;
    bool counted = false;
    ForEachDataSpace(vi, [&](DSHeader* h) {
        h->ownPriority = static_cast<uint8_t>(ExecVIPriority(vi));
        h->execClass = static_cast<uint8_t>(ExecVIPrefExecSystem(vi));
        DSFollowPriority(h, h->priority);
        Inherited const next = InheritedPriority(vi, h);
        if (next.priority == next.previous || next.priority == kSubroutinePriority)
            return;
        StartUsedThreads(next.priority);
        (next.priority != h->priority ? changed : counted) = true;
        h->priority = static_cast<uint8_t>(next.priority);
        DSFollowPriority(h, next.priority);
    });
    if (!changed) {
        if (!counted || std::find(walked.begin(), walked.end(), vi) != walked.end())
            return;
        walked.push_back(vi);
    }
    for (VirtualInstrument* const callee : ExecVICallees(vi))
        MarkChanged(callee, walked);
}

}  // namespace

void MarkCallersChanged(VirtualInstrument* vi) {
    std::vector<VirtualInstrument*> walked;
    MarkChanged(vi, walked);
}
