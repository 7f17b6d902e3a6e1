#include "exec/ExecGenCallbacks.h"

#include "exec/dataspace/CleanupTable.h"
#include "exec/dataspace/CleanupVIRefs.h"
#include "exec/code/ClumpJoin.h"
#include "exec/code/CodeMessages.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/dataspace/ExecWaits.h"
#include "exec/diag/VIProfiler.h"
#include "exec/kernel/ExtraESystems.h"
#include "exec/sched/GenCallbacks.h"
#include "exec/sched/RunQueue.h"
#include "exec/code/SubrVICalls.h"
#include "exec/kernel/TopLevelRun.h"
#include "exec/code/VICodeProcs.h"
#include "exec/code/VICodeTables.h"
#include "exec/code/VICallProtocol.h"
#include "exec/code/VIReset.h"
#include "exec/sync/MechOps.h"
#include "exec/sync/PostedProc.h"
#include "exec/sync/UnitAccess.h"
#include "exec/timedloop/TimedLoopProcs.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallExecGenCallbacks() {
    SetGenCallbackSlotSink(ServeGenCallbackSlot);
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(442, Rest),           ZB_GEN_SLOT(443, WakeUpRest),
        ZB_GEN_SLOT(445, VIEntrance),     ZB_GEN_SLOT(446, EnQRunQ),
        ZB_GEN_SLOT(447, CondSchedClmp),  ZB_GEN_SLOT(448, VIExit),
        ZB_GEN_SLOT(450, EnqPrRunQ),      ZB_GEN_SLOT(451, RemQEVIEntry),
        ZB_GEN_SLOT(452, UnitAccess),     ZB_GEN_SLOT(453, ExecPostedProcRec::Post),
        ZB_GEN_SLOT(454, InitAllocProfStats),
        ZB_GEN_SLOT(456, GetSetZBInfo),
        ZB_GEN_SLOT(458, SubrVIEntrance), ZB_GEN_SLOT(459, SubrVIExit),
        ZB_GEN_SLOT(460, RealWait),       ZB_GEN_SLOT(461, VINormalInitCProcsHelper),
        ZB_GEN_SLOT(466, VICodeFailure),
        ZB_GEN_SLOT(467, NormalVIInitProc), ZB_GEN_SLOT(468, NormalVIDisposeProc),
        ZB_GEN_SLOT(469, NormalVILoadProc), ZB_GEN_SLOT(470, VIEnt),
        ZB_GEN_SLOT(471, RTSetCleanupProc), ZB_GEN_SLOT(472, FlagAnxiousDeallocVarProc),
        ZB_GEN_SLOT(473, OpenSubWindow),    ZB_GEN_SLOT(812, RTSetCleanupProcForVIRefs),
        ZB_GEN_SLOT(782, StartNewExtraESystem), ZB_GEN_SLOT(783, StopExtraESystem),
        ZB_GEN_SLOT(685, InitRelaunchData),   ZB_GEN_SLOT(686, RelaunchDataMutexAcq),
        ZB_GEN_SLOT(687, RelaunchDataMutexRel), ZB_GEN_SLOT(688, UninitRelaunchData),
        ZB_GEN_SLOT(689, NotifierObtain),     ZB_GEN_SLOT(690, NotifierRelease1),
        ZB_GEN_SLOT(691, NotifierStatus),     ZB_GEN_SLOT(692, NotifierSend),
        ZB_GEN_SLOT(694, NotifierWait),       ZB_GEN_SLOT(695, NotifierWaitMany),
        ZB_GEN_SLOT(696, NotifierCancel),     ZB_GEN_SLOT(697, NotifierTimeout),
        ZB_GEN_SLOT(698, NotifierSpecialTimeoutForMultiple),
        ZB_GEN_SLOT(700, QueueObtain),        ZB_GEN_SLOT(701, QueueRelease1),
        ZB_GEN_SLOT(702, QueueStatus),        ZB_GEN_SLOT(703, QueueEnqueue),
        ZB_GEN_SLOT(704, QueuePreview),       ZB_GEN_SLOT(705, QueueDequeue),
        ZB_GEN_SLOT(706, QueueFlush),         ZB_GEN_SLOT(707, QueueTimeoutRead),
        ZB_GEN_SLOT(708, QueueTimeoutWrite),
    };
    if (MgErr err = InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]))
        return err;
    return InstallTimedLoopGenCallbacks();
}
