#include "exec/extfunc/ExtFuncGenCallbacks.h"

#include "exec/extfunc/ExtFuncDynLib.h"
#include "exec/extfunc/ExtFuncWrappers.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallExtFuncGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(726, ExtFuncWrapper),
        ZB_GEN_SLOT(836, ExtFuncCBWrapper),
        ZB_GEN_SLOT(837, ExtFuncDynLibWrapper),
        ZB_GEN_SLOT(838, ExtFuncParamSizeWrapper),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
