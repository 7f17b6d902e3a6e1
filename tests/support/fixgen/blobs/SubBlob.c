/* Doubles its input and returns to whoever started it: its caller VI, or
 * the proxy caller of a call from outside the engine. A caller that started
 * the call through a parameter table passes the input and takes the output
 * there, while this VI is still its caller's: a call by reference lays the
 * table prepared for this VI down as its element's call site, a proxy
 * caller starts through its own data space's table. */
#include "BlobSupport.h"
#include "SubLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

/* A table the call was started through, with both terminals. */
static ParamTableTerminal* StartedThrough(ParamTable* table) {
    if (!table || table->tag != kParamTableTag || (table->flags & 0xFFFFu) != 0xFFFFu)
        return 0;
    return table->terminal[0].value && table->terminal[1].value ? table->terminal : 0;
}

/* The terminals of a caller that called through a parameter table. */
static ParamTableTerminal* CallerTerminals(struct DSHeader* ds, QElement* qe) {
    if (qe != &ds->viEntry.element)
        return 0;
    QElement* caller = __atomic_load_n(&ds->viEntry.owner, __ATOMIC_ACQUIRE);
    if (!caller)
        return 0;
    ParamTableTerminal* terminals = StartedThrough((ParamTable*)__atomic_load_n(&caller->callSite, __ATOMIC_RELAXED));
    if (!terminals && caller->ds)
        terminals = StartedThrough((ParamTable*)caller->ds->paramTable);
    return terminals;
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    ParamTableTerminal* terminals = CallerTerminals(ds, qe);
    if (terminals)
        *ZB_AT(ds, SUB_INPUT, int32_t) = *(const int32_t*)terminals[0].value;
    *ZB_AT(ds, SUB_OUTPUT, int32_t) = 2 * *ZB_AT(ds, SUB_INPUT, int32_t);
    if (terminals)
        *(int32_t*)terminals[1].value = *ZB_AT(ds, SUB_OUTPUT, int32_t);
    return ZBReturn(ds, yield, qe, table);
}
