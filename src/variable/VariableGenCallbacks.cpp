/*
 * Fills generated-code slot 621 with a stub that answers 0 for any input, through a one-entry
 * table.
 */
#include "variable/VariableGenCallbacks.h"

#include "manager/app/GenCallbackSlots.h"

extern "C" int32_t StringInBVTagList(void const*, void const*) {
    return 0;
}

MgErr InstallVariableGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {ZB_GEN_SLOT(621, StringInBVTagList)};
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
