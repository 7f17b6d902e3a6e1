/*
 * Holds a thread until a time or a state is reached. RealWait sleeps through the bulk of the
 * interval and spins the rest, but just for contexts that HardWaits accepts. WaitForDataSpaceIdle
 * polls the current element of the contexts in the system tables, raises background threads it
 * finds in the data space and puts their priorities back at the end.
 */
#include "exec/dataspace/ExecWaits.h"

#include <vector>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/app/WindowManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

namespace {

constexpr int32_t kIdleStepMs = 10;
// What is left of a hard wait to spin rather than sleep.
constexpr int32_t kSpinMs = 2;

bool HardWaits(ExecContext const* context) {
    if (!context)
        return true;
    return (context->priority == kThCritical && gHardWaitTimeCritical.load()) ||
           (context->priority == kThVeryHigh && gHardWaitVeryHigh.load());
}

}  // namespace

extern "C" int32_t RealWait(ExecContext* context, uint32_t, uint32_t until) {
    if (!HardWaits(context))
        return 0;
    int32_t const left = MillisecCmp(until, MilliSecs());
    // With 10 ms left it sleeps 8 and spins the last 2, which leaves slack for a late wake-up;
    // with 2 or less it just spins.
    if (left > kSpinMs)
        WSleep(left - kSpinMs);
    while (MillisecCmp(until, MilliSecs()) > 0) {
    }
    return 1;
}

// The calling thread must not itself be running an element of this data space: its own context
// would keep the loop busy.
void WaitForDataSpaceIdle(DataSpace* ds) {
    DSHeader const* const header = ds ? ds->Header() : nullptr;
    if (!header)
        return;
    std::vector<ExecContext*> lifted;
    for (;;) {
        bool busy = false;
        for (int32_t i = 0, n = ExecContextCount(); i < n; ++i) {
            ExecContext* const context = ExecContextAt(i);
            QElement const* const current = context ? RelaxedLoad(context->current) : nullptr;
            if (!current || current->ds != header)
                continue;
            busy = true;
            if (context->priority == kThBackground && context->thread) {
                bool known = false;
                for (ExecContext const* c : lifted)
                    known = known || c == context;
                // A context can turn up in many passes, but it is raised and listed once.
                if (!known) {
                    ThThreadSetPriority(context->thread, kThNormal);
                    lifted.push_back(context);
                }
            }
        }
        if (!busy)
            break;
        WSleep(kIdleStepMs);
    }
    // The loop above changed the thread's priority and not context->priority, which therefore
    // still holds the value to restore.
    for (ExecContext* context : lifted)
        if (context->thread)
            ThThreadSetPriority(context->thread, context->priority);
}
