/* Prints that it ran and shuts the engine down. */
#include "BlobSupport.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    (void)yield;
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix quit");
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}
