// The generated-code routines of timed loops and timed structures: reserve
// and unreserve a loop's timing source and alarm, activate, deactivate and
// abort the alarm, wait for the next period, and the copy of a timed
// structure's data node.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// The alarm record's third word: the alarm reference; -2 when the timing
// source failed, -1 when the alarm failed.
inline constexpr int32_t kAlarmRefWord = 2;
inline constexpr int32_t kAlarmRefNoSource = -2;
inline constexpr int32_t kAlarmRefNoAlarm = -1;

extern "C" {

int32_t ScheduleWait(uintptr_t a, uintptr_t b, uintptr_t c);
// Reserve (nonzero) creates the timing source and the alarm; unreserve
// deletes what the alarm reference says was created. 7 when a reserve
// cannot bind the library, else 0; failures go into the error cluster.
MgErr TimedLoopReserveUnreserveProc(char const* alarmName, int32_t* alarm, ZBErrorCluster* error, void* alarmParam,
                                    int32_t namePrefix, void* source, char const* sourceKind, int32_t skipSource,
                                    int32_t reserve);
MgErr TimedLoopActivateAlarm(int32_t* alarm, ZBTimedLoopParams* params, int32_t mode, DSHeader* ds,
                             int32_t noSuffix);
MgErr TimedLoopDeActivateAlarm(uintptr_t a, uintptr_t b);
MgErr TimedLoopAbortAlarm(uintptr_t a, uintptr_t b);
MgErr DataNodeSpecialCopy(ZBTimedDataNode* from, ZBTimedDataNode* to);

}  // extern "C"

// Installs the six routines into their callback slots.
MgErr InstallTimedLoopGenCallbacks();
