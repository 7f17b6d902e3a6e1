/*
 * Compares only the kind of two identities: two different automation identities still give 0.
 */
#include "diagram/AutoRIDoKindCmp.h"

#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdHandles.h"

int32_t AutoRIDoKindCmp(TDROMId const& a, TDROMId const& b) {
    return a.IsAutoRIDo() && b.IsAutoRIDo() ? 0 : 1;
}

void InstallAutoRIDoServices() {
    GetTDServices().autoRIDoKindCmp = AutoRIDoKindCmp;
}
