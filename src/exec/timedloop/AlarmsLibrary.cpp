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
    for (auto& entry : gEntries)
        entry.store(nullptr, std::memory_order_release);
    MODULE_ID module = nullptr;
    if (LoadExternalLibrary(kProgramModule, &module, nullptr, 0) != mgNoErr)
        module = nullptr;
    RTDLLHandle.store(nullptr, std::memory_order_release);
    if (!module)
        return kTimedLoopBindFailed;
    for (int i = 0; i < kEntryCount; ++i) {
        void* address = nullptr;
        if (FindExternalSymbol(kNames[i], &module, &address) != mgNoErr || !address)
            return kTimedLoopBindFailed;
        gEntries[i].store(address, std::memory_order_release);
    }
    // Only a complete binding counts as bound: the next call tries again.
    RTDLLHandle.store(module, std::memory_order_release);
    return mgNoErr;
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
