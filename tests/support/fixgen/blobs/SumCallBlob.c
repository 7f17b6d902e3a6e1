/* Adds 1..N with the same yielding loop as sum.vi and returns to whoever
 * started it, with neither a print nor a shutdown. A caller that started
 * the call through its parameter table (the proxy caller of a call from
 * outside the engine) passes N and takes Sum there. */
#include "BlobSupport.h"
#include "SumCallLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)
static uintptr_t Loop(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table);

/* The terminals of a caller that called through its parameter table. */
static ParamTableTerminal* CallerTerminals(struct DSHeader* ds, QElement* qe) {
    if (qe != &ds->viEntry.element)
        return 0;
    QElement* caller = __atomic_load_n(&ds->viEntry.owner, __ATOMIC_ACQUIRE);
    ParamTable* table = caller && caller->ds ? (ParamTable*)caller->ds->paramTable : 0;
    if (!table || table->tag != kParamTableTag || (table->flags & 0xFFFFu) != 0xFFFFu)
        return 0;
    return table->terminal[0].value && table->terminal[1].value ? table->terminal : 0;
}

static uintptr_t Loop(struct DSHeader* ds, const int32_t* yield, QElement* qe, const ZBCallbackTable* table) {
    int32_t const n = *ZB_AT(ds, SUMCALL_N, int32_t);
    int32_t i = *ZB_AT(ds, SUMCALL_INDEX, int32_t);
    int32_t sum = *ZB_AT(ds, SUMCALL_PARTIAL, int32_t);
    ParamTableTerminal* terminals;
    while (i < n) {
        if (ZBShouldYield(yield)) {
            *ZB_AT(ds, SUMCALL_INDEX, int32_t) = i;
            *ZB_AT(ds, SUMCALL_PARTIAL, int32_t) = sum;
            return (uintptr_t)Loop;
        }
        ++i;
        sum += i;
    }
    *ZB_AT(ds, SUMCALL_SUM, int32_t) = sum;
    terminals = CallerTerminals(ds, qe);
    if (terminals)
        *(int32_t*)terminals[1].value = sum;
    return ZBReturn(ds, yield, qe, table);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    ParamTableTerminal* terminals = CallerTerminals(ds, qe);
    if (terminals)
        *ZB_AT(ds, SUMCALL_N, int32_t) = *(const int32_t*)terminals[0].value;
    *ZB_AT(ds, SUMCALL_INDEX, int32_t) = 0;
    *ZB_AT(ds, SUMCALL_PARTIAL, int32_t) = 0;
    return Loop(ds, yield, qe, table);
}
