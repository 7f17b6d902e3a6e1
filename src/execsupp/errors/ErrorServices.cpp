#include "execsupp/errors/ErrorServices.h"

#include "dotnet/DotNetErrorCluster.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "editor/StartupStepHooks.h"
#include "execsupp/errors/CallChain.h"
#include "execsupp/errors/ErrorCodeLookup.h"
#include "execsupp/errors/DiagramNames.h"
#include "execsupp/errors/ErrorClusters.h"
#include "execsupp/errors/ErrorOutOccurred.h"
#include "manager/app/GenCallbackSlots.h"
#include "ole/OleConversions.h"

MgErr InstallErrorClusterServices() {
    SetOleErrorIOClustSetter(SetErrorIOClust);
    SetDotNetErrorClusterServices({SetErrorIOClust, GetAppDiagramNameString});
    VRQBridgeHooks bridges = GetVRQBridgeHooks();
    bridges.getOneErrorCode = LookUpErrorCode;
    SetVRQBridgeHooks(bridges);
    GetStartupStepHooks().releaseErrorCodeTexts = ClearErrorCaches;
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(483, GetCallChain),
        ZB_GEN_SLOT(484, SetErrorIOClust),
        ZB_GEN_SLOT(485, SetErrorIOClustFromRsrc),
        ZB_GEN_SLOT(486, SetErrorIOClustWithArg),
        ZB_GEN_SLOT(714, ErrorOutOccurred),
        ZB_GEN_SLOT(752, SetErrorIOClustWithArgAndSrc),
        ZB_GEN_SLOT(817, SetErrorIOClustWithRsrcAndParamBlock),
        ZB_GEN_SLOT(818, SetErrorIOClustWithRsrcAndErrString),
        ZB_GEN_SLOT(819, SetErrorIOClustForPropNode),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
