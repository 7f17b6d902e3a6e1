#include "exec/dataspace/OutermostCallerDS.h"

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "manager/threads/ThreadManager.h"

namespace {

// A longer chain than this is a loop of owners: the walk stops there.
constexpr int kMaxCallDepth = 100000;

}  // namespace

DataSpace* FindOutermostCallerDS(DataSpace* ds) {
    DSHeader* const start = ds ? ds->Header() : nullptr;
    if (!start)
        return nullptr;
    ThMutexLock const lock(start->viEntry.dsRights);
    if (start->callerHolds == 0)
        return nullptr;
    DSHeader* h = start;
    for (int depth = 0; depth < kMaxCallDepth; ++depth) {
        QElement* const owner = RelaxedLoad(h->viEntry.owner);
        if (!owner || owner == &h->topElement || !owner->ds)
            break;
        h = owner->ds;
    }
    return DataSpaceOf(h);
}
