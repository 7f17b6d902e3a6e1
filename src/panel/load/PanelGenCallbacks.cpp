#include "panel/load/PanelGenCallbacks.h"

#include "manager/app/GenCallbackSlots.h"
#include "panel/load/DigitalTable.h"
#include "panel/load/PlugInDDOBinding.h"

MgErr InstallPanelGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(753, CmpDigitalTableData),
        ZB_GEN_SLOT(788, PlugInDDOGenCodeCallBack),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
