/* Adds 1..N, yielding when the countdown reads 0 and keeping its place in
 * the data space; prints the sum and shuts the engine down. */
#include "BlobSupport.h"
#include "SumLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)
static uintptr_t Loop(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);

static uintptr_t Loop(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    int32_t const n = *ZB_AT(ds, SUM_N, int32_t);
    int32_t i = *ZB_AT(ds, SUM_INDEX, int32_t);
    int32_t sum = *ZB_AT(ds, SUM_PARTIAL, int32_t);
    while (i < n) {
        if (ZBShouldYield(yield)) {
            *ZB_AT(ds, SUM_INDEX, int32_t) = i;
            *ZB_AT(ds, SUM_PARTIAL, int32_t) = sum;
            return (uintptr_t)Loop;
        }
        ++i;
        sum += i;
    }
    *ZB_AT(ds, SUM_SUM, int32_t) = sum;
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix sum=%d", sum);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    *ZB_AT(ds, SUM_INDEX, int32_t) = 0;
    *ZB_AT(ds, SUM_PARTIAL, int32_t) = 0;
    return Loop(ds, yield, qe, table);
}
