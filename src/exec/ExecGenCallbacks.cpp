#include "exec/ExecGenCallbacks.h"

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/CleanupVIRefs.h"
#include "exec/code/ClumpJoin.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/dataspace/ExecWaits.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/SubrVICalls.h"
#include "exec/kernel/TopLevelRun.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VIReset.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallExecGenCallbacks() {
    SetGenCallbackSlotSink(ServeGenCallbackSlot);
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(442, Rest),           ZB_GEN_SLOT(443, WakeUpRest),
        ZB_GEN_SLOT(445, VIEntrance),     ZB_GEN_SLOT(446, EnQRunQ),
        ZB_GEN_SLOT(447, CondSchedClmp),  ZB_GEN_SLOT(448, VIExit),
        ZB_GEN_SLOT(450, EnqPrRunQ),      ZB_GEN_SLOT(451, RemQEVIEntry),
        ZB_GEN_SLOT(456, GetSetZBInfo),
        ZB_GEN_SLOT(458, SubrVIEntrance), ZB_GEN_SLOT(459, SubrVIExit),
        ZB_GEN_SLOT(460, RealWait),       ZB_GEN_SLOT(461, VINormalInitCProcsHelper),
        ZB_GEN_SLOT(466, VICodeFailure),
        ZB_GEN_SLOT(467, NormalVIInitProc), ZB_GEN_SLOT(468, NormalVIDisposeProc),
        ZB_GEN_SLOT(469, NormalVILoadProc), ZB_GEN_SLOT(470, VIEnt),
        ZB_GEN_SLOT(471, RTSetCleanupProc), ZB_GEN_SLOT(472, FlagAnxiousDeallocVarProc),
        ZB_GEN_SLOT(473, OpenSubWindow),    ZB_GEN_SLOT(812, RTSetCleanupProcForVIRefs),
        ZB_GEN_SLOT(782, StartNewExtraESystem), ZB_GEN_SLOT(783, StopExtraESystem),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
