/*
 * Keeps one cleanup pair per queue element in a table hung on the data space header. Registration
 * allocates and fills the table, a reset drains it, and disposal frees it. The first two work
 * under the data space's dsRights mutex; disposal takes no lock, so no other thread may still use
 * the table by then.
 */
#include "exec/sched/ElementCleanup.h"

#include "exec/sched/ExecAtomics.h"
#include "manager/memory/MemoryManager.h"
#include "manager/threads/ThreadManager.h"

namespace {

// The pairs of the data space's elements: top element, VI-entry element and
// clones.
int64_t PairCount(DSHeader const* ds) {
    // A clone count of 3 gives 5 pairs, and a negative count is taken as 0 and gives 2.
    return int64_t{ds->cloneCount > 0 ? ds->cloneCount : 0} + 2;
}

ElementCleanupPair* Pairs(DSHeader const* ds) {
    return static_cast<ElementCleanupPair*>(ds->cleanupTable);
}

// The element's pair index, or -1 when the element is not one of the data
// space's.
int64_t PairIndex(QElement const* element) {
    DSHeader const* const ds = element->ds;
    // Element indexes start at 1: index 1 maps to pair 0, while index 0 gives -1 and is refused.
    int64_t const index = int64_t{element->index} - 1;
    return index >= 0 && index < PairCount(ds) ? index : -1;
}

}  // namespace

MgErr SetElementCleanupProc(QElement* element, RTCleanupProc proc, uint32_t arg) {
    if (!element || !element->ds)
        return mgArgErr;
    DSHeader* const ds = element->ds;
    ThMutexLock const lock(ds->viEntry.dsRights);
    // With no table there is nothing to clear, so this succeeds before the index is even checked.
    if (!Pairs(ds) && !proc)
        return mgNoErr;
    int64_t const index = PairIndex(element);
    if (index < 0)
        return mgArgErr;
    if (RelaxedLoad(element->abort) == 1) {
        if (ElementCleanupPair* const pairs = Pairs(ds))
            pairs[index] = ElementCleanupPair{};
        return kElementAbortingErr;
    }
    if (!Pairs(ds)) {
        UPtr const table = DSNewPClr(static_cast<uint32_t>(PairCount(ds) * int64_t{sizeof(ElementCleanupPair)}));
        if (!table)
            return mFullErr;
        ds->cleanupTable = table;
    }
    Pairs(ds)[index] = ElementCleanupPair{proc, arg};
    return mgNoErr;
}

ElementCleanupPair ElementCleanupPairOf(QElement const* element) {
    if (!element || !element->ds)
        return {};
    DSHeader* const ds = element->ds;
    ThMutexLock const lock(ds->viEntry.dsRights);
    int64_t const index = PairIndex(element);
    ElementCleanupPair const* const pairs = Pairs(ds);
    return pairs && index >= 0 ? pairs[index] : ElementCleanupPair{};
}

int32_t CallElementCleanupProcs(DSHeader* ds) {
    if (!ds)
        return 0;
    int32_t called = 0;
    ThMutex const rights = ds->viEntry.dsRights;
    ThMutexAcquire(rights);
    // The table and the count are read again on each pass, because a callback or another thread
    // may change them while the mutex is released.
    for (int64_t i = 0; Pairs(ds) && i < PairCount(ds); ++i) {
        ElementCleanupPair const pair = Pairs(ds)[i];
        if (!pair.proc)
            continue;
        Pairs(ds)[i] = ElementCleanupPair{};
        ThMutexRelease(rights);
        pair.proc(pair.arg);
        ++called;
        ThMutexAcquire(rights);
    }
    ThMutexRelease(rights);
    return called;
}

void DisposeElementCleanupTable(DSHeader* ds) {
    if (!ds || !ds->cleanupTable)
        return;
    DSDisposePtr(static_cast<UPtr>(ds->cleanupTable));
    ds->cleanupTable = nullptr;
}
