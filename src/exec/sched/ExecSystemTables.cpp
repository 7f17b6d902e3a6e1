/*
 * Gives checked access to the one set of scheduler tables: an invalid number, an index out of
 * range or an array not yet built yields null, 0 or -1 instead of a read outside the tables.
 */
#include "exec/sched/ExecSystemTables.h"

#include <algorithm>

ExecSystemTables& GetExecSystemTables() {
    static ExecSystemTables tables;
    return tables;
}

ExecContext* UIExecContext() {
    ExecSystemTables& t = GetExecSystemTables();
    return t.ec && t.nECs > 0 ? t.ec[0] : nullptr;
}

PrEQ* RunQueueOfSystem(int32_t system) {
    // The number is checked before it is masked: 0x50000 has the low half 0 and would otherwise
    // read the user-interface system's entry.
    return ValidExecSystem(system) ? GetExecSystemTables().sysRQs[SystemSlot(system)].load() : nullptr;
}

ExecContext* FirstContextOfSystem(int32_t system) {
    return ValidExecSystem(system) ? GetExecSystemTables().sysECs[SystemSlot(system)].load() : nullptr;
}

int32_t RealExecSystem(int32_t system) {
    return ValidExecSystem(system) ? GetExecSystemTables().realSysIdx[SystemSlot(system)].load() : -1;
}

int32_t SystemForPriorityAndClass(int32_t priority, int32_t execClass) {
    // This must come before the clamp, which would turn a subroutine's 5 into 4, the highest
    // priority, instead of 1.
    if (priority == kSubroutinePriority)
        priority = kNormalPriority;
    priority = std::clamp(priority, 0, kNumExecPriorities - 1);
    if (execClass == kSameAsCallerClass || execClass < 0 || execClass >= kNumExecClasses)
        execClass = kStandardClass;
    return GetExecSystemTables().byPriority[priority][execClass];
}

int32_t StandardRunQueueCount() {
    ExecSystemTables& t = GetExecSystemTables();
    return t.rq ? t.nTotalExecSystems : 0;
}

PrEQ* StandardRunQueue(int32_t i) {
    ExecSystemTables& t = GetExecSystemTables();
    return t.rq && i >= 0 && i < t.nTotalExecSystems ? &t.rq[i] : nullptr;
}

int32_t ExecContextCount() {
    ExecSystemTables& t = GetExecSystemTables();
    return t.ec ? t.nECs : 0;
}

ExecContext* ExecContextAt(int32_t i) {
    ExecSystemTables& t = GetExecSystemTables();
    return t.ec && i >= 0 && i < t.nECs ? t.ec[i] : nullptr;
}
