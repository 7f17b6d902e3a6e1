// What the routines of the call protocol share: the data space of a
// VI-entry record, the context a caller runs in, its call site, the owner
// word.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "exec/sched/ExecAtomics.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"

namespace vicall {

// The record lies in its data space's header.
inline DSHeader* HeaderOf(VIEntry* entry) {
    return reinterpret_cast<DSHeader*>(reinterpret_cast<char*>(entry) - offsetof(DSHeader, viEntry));
}

// The element's context: the one that runs it, else the calling thread's.
inline ExecContext* ContextOf(QElement const* element) {
    ExecContext* const owner = RelaxedLoad(element->owner);
    return owner ? owner : GetCurrentEC();
}

inline VICallSite* CallSiteOf(QElement const* element) {
    return static_cast<VICallSite*>(RelaxedLoad(element->callSite));
}

inline uint32_t CallSiteFlags(QElement const* element) {
    VICallSite const* const site = CallSiteOf(element);
    return site ? RelaxedLoad(site->flags) : 0;
}

inline void ClearWaitingToEnter(QElement const* element) {
    VICallSite* const site = CallSiteOf(element);
    if (site && (RelaxedLoad(site->flags) & kCallSiteWaitingToEnter))
        std::atomic_ref<uint32_t>(site->flags).fetch_and(~kCallSiteWaitingToEnter, std::memory_order_relaxed);
}

// The callee VI into the call site, when neither it nor word 6 is set.
inline void FillCallee(QElement const* element, DSHeader const* ds) {
    VICallSite* const site = CallSiteOf(element);
    if (site && !RelaxedLoad(site->callee) && !RelaxedLoad(site->word6))
        RelaxedStore(site->callee, ds->vi);
}

inline QElement* Owner(VIEntry const* entry) {
    return std::atomic_ref<QElement*>(const_cast<QElement*&>(entry->owner)).load(std::memory_order_acquire);
}

inline bool SwapOwner(VIEntry* entry, QElement* expected, QElement* desired) {
    return std::atomic_ref<QElement*>(entry->owner)
        .compare_exchange_strong(expected, desired, std::memory_order_acq_rel, std::memory_order_acquire);
}

inline void CountRun(DSHeader* ds) {
    RelaxedStore(ds->runCounter, RelaxedLoad(ds->runCounter) + 1);
}

// The level an element takes in a queue, from its data space's priority.
inline int32_t LevelOf(QElement const* element) {
    return std::min(ElementPriority(element), kExecQMaxLevels - 1);
}

inline PrEQ* RunQueueOf(ExecContext const* context) {
    return context ? RelaxedLoad(context->runQueue) : nullptr;
}

// Back onto its caller context's run queue, else where its data space says.
inline void QueueOnCallerContext(QElement* element) {
    if (PrEQ* const rq = RunQueueOf(RelaxedLoad(element->callerContext)))
        EnQProtected(rq, element);
    else
        EnQRunQ(element);
}

}  // namespace vicall
