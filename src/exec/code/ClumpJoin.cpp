#include "exec/code/ClumpJoin.h"

#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/CodeProcBoundary.h"
#include "exec/code/VICallSupport.h"

static const char _rcsid_[] = "";

namespace {

using namespace vicall;

constexpr char kFile[] = "exec/ClumpJoin";

// The element's entry of its data space's per-element table, else the
// VI-entry record's queue.
void QueueOnDataSpace(QElement* element) {
    DSHeader* const ds = element->ds;
    PrEQ* rq = nullptr;
    if (ds) {
        PrEQ** const table = ds->elementRunQueues;
        int32_t const index = element->index;
        if (table && index >= 1 && int64_t{index} <= int64_t{ds->cloneCount} + 2)
            rq = RelaxedLoad(table[index - 1]);
        if (!rq) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Ooops....the base runQ element should be initialized";
            rq = RelaxedLoad(ds->viEntry.runQueue);
        }
    }
    if (rq)
        EnQProtected(rq, element);
    else
        EnQRunQ(element);
}

int32_t Join(QElement* element, int32_t system, int32_t requeue, QElement* current) {
    if (!element)
        return 0;
    if (current)
        StopElementTracing(current);
    std::atomic_ref<int32_t> count(element->shortCount);
    if (count.load(std::memory_order_acquire) != 1) {
        if (count.load(std::memory_order_relaxed) == 0)
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "zero shortCount!! in CondSchedClmp()";
        if (count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            return 0;
    }
    if (requeue) {
        if (system == kDataSpaceRunQueue)
            QueueOnDataSpace(element);
        else
            EnqPrRunQ(SystemForPriorityAndClass(ElementPriority(element), system), element);
        return 1;
    }
    if (!current) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL thisQE in CondSchedClmp()";
        EnQRunQ(element);
        return 0;
    }
    if (current != element) {
        ExecContext* const context = RelaxedLoad(current->owner);
        RelaxedStore(element->owner, context);
        if (context)
            RelaxedStore(context->current, element);
    }
    StartElementTracing(element);
    return 1;
}

}  // namespace

extern "C" int32_t CondSchedClmp(QElement* element, int32_t system, int32_t requeue, QElement* current) {
    return CodeProcBoundary("CondSchedClmp", int32_t{0}, [&] { return Join(element, system, requeue, current); });
}
