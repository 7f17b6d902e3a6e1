/* What every test blob shares: the callback table through the code-end
 * record, calls into slots by their routines' own signatures, and data at
 * its offset in the data space. */
#ifndef ZB_FIX_BLOB_SUPPORT_H
#define ZB_FIX_BLOB_SUPPORT_H

#include <stdint.h>

#include "ZBSlots.h"
#include "manager/app/ZBCodeABI.h"

extern const ZBCodeEnd zb_code_end __attribute__((visibility("hidden")));

#define ZB_BLOB_EXPORT __attribute__((visibility("hidden"), used))
#define ZB_AT(ds, offset, type) ((type*)((char*)(ds) + (offset)))
#define ZB_SLOT(table, name, signature) ((signature)(table)->slot[ZB_SLOT_##name])

typedef uintptr_t (*ZBRunProc)(struct DSHeader* ds, QElement* qe);
typedef void (*ZBInitHelperProc)(struct DSHeader* ds);
typedef int32_t (*ZBPrintfProc)(const char* format, ...);
typedef void (*ZBShutDownProc)(void* caller);
typedef int32_t (*ZBEntranceProc)(QElement* caller, VIEntry* callee);
typedef uintptr_t (*ZBExitProc)(VIEntry* callee);
typedef int32_t (*ZBJoinProc)(QElement* element, int32_t system, int32_t requeue, QElement* current);

/* The first error of parallel paths, kept in status. */
static inline void ZBKeepFirstError(int32_t* status, int32_t err) {
    int32_t expected = 0;
    __atomic_compare_exchange_n(status, &expected, err, 0, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

/* A path ends at the VI's element top; the last to arrive goes on with
 * next, the others return 0. */
static inline uintptr_t ZBJoin(QElement* top, QElement* current, const ZBCallbackTable* table, ZBCodeProc next) {
    if (!ZB_SLOT(table, CondSchedClmp, ZBJoinProc)(top, 0, 0, current))
        return 0;
    return (uintptr_t)next;
}

/* The loop heads' poll: 0 asks the code to return to the kernel. */
static inline int32_t ZBShouldYield(const int32_t* yield) {
    return __atomic_load_n(yield, __ATOMIC_RELAXED) == 0;
}

/* The InitCodePtrs of a block whose code entry is entry. */
static inline void ZBInitCodePtrs(struct DSHeader* ds, ZBCodeProc entry) {
    const ZBCallbackTable* table = zb_code_end.table;
    ((ZBCodePtrs*)ds->codePtrs)->slot[kZBCodePtrsCodeEntry] = (uintptr_t)entry;
    ZB_SLOT(table, VINormalInitCProcsHelper, ZBInitHelperProc)(ds);
}

/* Declares the blob's code entry and defines the InitCodePtrs that
 * installs it. */
#define ZB_BLOB_CODE_ENTRY(entry)                                                                        \
    ZB_BLOB_EXPORT uintptr_t entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,            \
                                   const ZBCallbackTable* table);                                       \
    ZB_BLOB_EXPORT void zb_init_code_ptrs(struct DSHeader* ds, void* arg) {                             \
        (void)arg;                                                                                       \
        ZBInitCodePtrs(ds, entry);                                                                       \
    }

/* The end of a top-level run. */
static inline uintptr_t ZBFinish(struct DSHeader* ds, QElement* qe) {
    return ((ZBRunProc)((ZBCodePtrs*)ds->codePtrs)->slot[kZBCodePtrsRun])(ds, qe);
}

/* The end of a run entered with qe: a subVI call (qe is the VI's own
 * element) leaves through VIExit and goes on in the caller's code when the
 * caller continues on this thread, or runs again from its code entry for
 * the next waiting caller when VIExit answers 0; a run from the top ends
 * through the run procedure of the data space that owns qe. */
static inline uintptr_t ZBReturn(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                 const ZBCallbackTable* table) {
    if (qe != &ds->viEntry.element)
        return ZBFinish(qe->ds, qe);
    uintptr_t const next = ZB_SLOT(table, VIExit, ZBExitProc)(&ds->viEntry);
    if (next == 0)
        return __atomic_load_n(&qe->resume, __ATOMIC_RELAXED);
    if (next == 1)
        return 0;
    QElement* caller = (QElement*)next;
    return ((ZBCodeProc)__atomic_load_n(&caller->resume, __ATOMIC_RELAXED))(caller->ds, yield, caller, table);
}

#endif
