#include "exec/timedloop/AlarmsLibrary.h"

#include <atomic>
#include <cstring>

#include "manager/app/ExternalCode.h"

namespace {

constexpr char kProgramModule[] = "Zembrol";

// In the order they are bound.
constexpr char const* kNames[] = {
    "Wait80__QUARNELL_zbalarms",         "TSrcNewTSC__QUARNELL_zbalarms",
    "TSrcNewTickTimer__QUARNELL_zbalarms", "AlarmNew__QUARNELL_zbalarms",
    "TSrcDeleteName__QUARNELL_zbalarms", "AlarmDeleteRef__QUARNELL_zbalarms",
    "AlarmActivate80__QUARNELL_zbalarms", "DeactivateAlarm__QUARNELL_zbalarms",
    "AbortAlarm__QUARNELL_zbalarms",
};
constexpr int kEntryCount = sizeof kNames / sizeof kNames[0];

std::atomic<MODULE_ID> RTDLLHandle{nullptr};
std::atomic<void*> gEntries[kEntryCount];

template <class Fn>
Fn Entry(int i) {
    return reinterpret_cast<Fn>(gEntries[i].load(std::memory_order_acquire));
}

}  // namespace

MgErr LoadProcAddresses() {
    MODULE_ID module = nullptr;
    if (LoadExternalLibrary(kProgramModule, &module, nullptr, 0) != mgNoErr)
        module = nullptr;
    void* found[kEntryCount] = {};
    int bound = 0;
    for (; module && bound < kEntryCount; ++bound) {
        void* address = nullptr;
        if (FindExternalSymbol(kNames[bound], &module, &address) != mgNoErr || !address)
            break;
        found[bound] = address;
    }
    // Published whole: a timed loop on another thread never sees the entries
    // of a complete binding cleared while this call binds them again.
    for (int i = 0; i < kEntryCount; ++i)
        gEntries[i].store(found[i], std::memory_order_release);
    // Only a complete binding counts as bound: the next call tries again.
    bool const complete = module && bound == kEntryCount;
    RTDLLHandle.store(complete ? module : nullptr, std::memory_order_release);
    return complete ? mgNoErr : kTimedLoopBindFailed;
}

bool AlarmsModuleOpen() {
    return RTDLLHandle.load(std::memory_order_acquire) != nullptr;
}

AlarmEntries AlarmsBound() {
    AlarmEntries e{};
    e.wait = Entry<decltype(e.wait)>(0);
    e.tsrcNewTSC = Entry<decltype(e.tsrcNewTSC)>(1);
    e.tsrcNewTickTimer = Entry<decltype(e.tsrcNewTickTimer)>(2);
    e.alarmNew = Entry<decltype(e.alarmNew)>(3);
    e.tsrcDeleteName = Entry<decltype(e.tsrcDeleteName)>(4);
    e.alarmDelete = Entry<decltype(e.alarmDelete)>(5);
    e.alarmActivate = Entry<decltype(e.alarmActivate)>(6);
    e.alarmDeActivate = Entry<decltype(e.alarmDeActivate)>(7);
    e.alarmAbort = Entry<decltype(e.alarmAbort)>(8);
    return e;
}
