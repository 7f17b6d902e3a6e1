/*
 * Connects the execution system's procedures to numbered callback slots in one call. A static
 * table pairs each slot number with its procedure, and the installer's error code goes straight
 * back to the caller, who has to check it.
 */
#include "exec/core/ExecGenCallbacks.h"

#include "exec/core/CleanupTable.h"
#include "exec/core/CleanupVIRefs.h"
#include "exec/core/ClumpJoin.h"
#include "exec/core/CodeMessages.h"
#include "exec/core/ExecContexts.h"
#include "exec/core/ExecWaits.h"
#include "exec/core/ExtraESystems.h"
#include "exec/core/GenCallbacks.h"
#include "exec/core/RunQueue.h"
#include "exec/core/SubrVICalls.h"
#include "exec/core/TopLevelRun.h"
#include "exec/core/VICodeProcs.h"
#include "exec/core/VICodeTables.h"
#include "exec/core/VICallProtocol.h"
#include "exec/core/VIReset.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallExecGenCallbacks() {
    // The sink is set first, so it is already in place while the slots are being installed.
    SetGenCallbackSlotSink(ServeGenCallbackSlot);
    // The numbers have gaps and are not fully sorted, as 812 stands before 782, so a position in
    // the table says nothing about the slot. Being static, the table stays valid after the
    // function returns.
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
    // The count is derived from the table's size, so a new entry needs no second change.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
