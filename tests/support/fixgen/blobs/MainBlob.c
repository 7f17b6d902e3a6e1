/* Writes 21 into its subVI's input, calls it and prints what it returned.
 * The call site's word holds the callee's DataSpace record, whose first
 * word is the callee's header. When the callee does not run on this thread
 * the element waits with its continuation in its resume word: the code
 * returns 0, since the kernel would run a returned address at once. */
#include "BlobSupport.h"
#include "MainLayout.h"
#include "SubLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

static struct DSHeader* Callee(struct DSHeader* ds) {
    SubVICallSite const* site = ZB_AT(ds, MAIN_CALL, SubVICallSite);
    return *(struct DSHeader* const*)site->dataSpace;
}

static uintptr_t AfterCall(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    int32_t const result = *ZB_AT(Callee(ds), SUB_OUTPUT, int32_t);
    *ZB_AT(ds, MAIN_RESULT, int32_t) = result;
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix main: sub returned %d", result);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBReturn(ds, yield, qe, table);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    struct DSHeader* callee = Callee(ds);
    *ZB_AT(callee, SUB_INPUT, int32_t) = 21;
    __atomic_store_n(&qe->resume, (uintptr_t)AfterCall, __ATOMIC_RELAXED);
    if (ZB_SLOT(table, VIEntrance, ZBEntranceProc)(qe, &callee->viEntry) == 1)
        return ((ZBCodeProc)callee->codeEntry)(callee, yield, &callee->viEntry.element, table);
    return 0;
}
