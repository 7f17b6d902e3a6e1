// The alarms library of timed loops. The engine does not load it: its nine
// entry points are looked up by their decorated names in the program's
// symbol table, so the library must already be loaded.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

inline constexpr MgErr kTimedLoopBadTimingSource = -817;
inline constexpr MgErr kTimedLoopEntryMissing = -822;
inline constexpr MgErr kTimedLoopBindFailed = -823;

// The record the timing-source calls fill; a handle left in `handle` is
// freed by the caller.
struct AlarmScratch {
    uintptr_t word0;
    uintptr_t word1;
    void* handle;
};

struct AlarmEntries {
    int32_t (*wait)(uintptr_t a, uintptr_t c);
    void (*tsrcNewTSC)(void* source, AlarmScratch* scratch, ZBErrorCluster* error);
    void (*tsrcNewTickTimer)(void* source, AlarmScratch* scratch, ZBErrorCluster* error);
    void (*alarmNew)(char const* name, void* param, int32_t* alarm, ZBErrorCluster* error);
    void (*tsrcDeleteName)(void* source, AlarmScratch* scratch, ZBErrorCluster* error);
    void (*alarmDelete)(int32_t* alarm, ZBErrorCluster* error);
    void (*alarmActivate)(int32_t* alarm, ZBTimedLoopParams* params, int32_t primary, int32_t secondary,
                          int32_t mode, int32_t nameExtended);
    void (*alarmDeActivate)(uintptr_t a, uintptr_t b);
    void (*alarmAbort)(uintptr_t a, uintptr_t b);
};

// Opens the program module "Zembrol" and looks the nine names up in order,
// stopping at the first that is missing: 0 when every one was found, else
// -823. Every call binds afresh; entries after a missing one stay unbound,
// and the module counts as open only when all nine were found.
MgErr LoadProcAddresses();
// The module handle (null until a bind opened it) and the entries bound.
bool AlarmsModuleOpen();
AlarmEntries AlarmsBound();
