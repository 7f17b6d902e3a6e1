/*
 * Calls the registration function of each family in turn, guarded by one static once_flag.
 */
#include "typedesc/TypeDescFamilies.h"

#include <mutex>

#include "typedesc/container/TDBlockFamily.h"
#include "typedesc/container/TDContainerFamily.h"
#include "typedesc/measure/TDMeasureFamily.h"
#include "typedesc/numeric/TDNumericFamily.h"
#include "typedesc/refnum/TDRefnumKinds.h"
#include "typedesc/scalar/TDScalarFamily.h"
#include "typedesc/string/TDStringFamily.h"

void RegisterTypeDescFamilies() {
    static std::once_flag s_once;
    // If a registration throws, call_once leaves the flag unset and the next call starts again
    // with the first family.
    std::call_once(s_once, [] {
        RegisterTDNumericKinds();
        RegisterTDScalarKinds();
        RegisterTDRefnumKinds();
        RegisterTDContainerKinds();
        RegisterTDBlockKinds();
        RegisterTDStringKinds();
        RegisterTDMeasureKinds();
    });
}
