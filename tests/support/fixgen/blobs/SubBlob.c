/* Doubles its input and returns to whoever started it: its caller VI, or
 * the proxy caller of a call from outside the engine. */
#include "BlobSupport.h"
#include "SubLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    *ZB_AT(ds, SUB_OUTPUT, int32_t) = 2 * *ZB_AT(ds, SUB_INPUT, int32_t);
    return ZBReturn(ds, yield, qe, table);
}
