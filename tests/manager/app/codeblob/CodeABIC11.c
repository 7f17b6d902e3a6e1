/* Both headers of compiled code build as plain C11. */
#include "ZBSlots.h"
#include "manager/app/ZBCodeABI.h"

_Static_assert(ZB_CALLBACK_COUNT == kZBCallbackCount, "one table size");
_Static_assert(sizeof(ZBCodeBlockHeader) == 8 * sizeof(uintptr_t), "eight header words");
_Static_assert(sizeof(ZBCodeEnd) == 5 * sizeof(uintptr_t), "five code-end words");

int zb_code_abi_c11(const ZBCallbackTable* table, DSHeader* ds) {
    return table->slot[ZB_SLOT_DBPrintf] != 0 && ds->verifier == kDataSpaceTag;
}
