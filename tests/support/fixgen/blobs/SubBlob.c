/* Doubles its input and returns to its caller. */
#include "BlobSupport.h"
#include "SubLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    (void)qe;
    *ZB_AT(ds, SUB_OUTPUT, int32_t) = 2 * *ZB_AT(ds, SUB_INPUT, int32_t);
    uintptr_t const next = ZB_SLOT(table, VIExit, ZBExitProc)(&ds->viEntry);
    if (next <= 1)
        return 0;
    QElement* caller = (QElement*)next;
    return ((ZBCodeProc)__atomic_load_n(&caller->resume, __ATOMIC_RELAXED))(caller->ds, yield, caller, table);
}
