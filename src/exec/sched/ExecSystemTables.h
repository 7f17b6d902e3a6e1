// The tables that map an execution-system number to its run queue and
// contexts, built by InitExec and cleared by FinishExec. The per-number
// entries change while contexts are lent out and are read by any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"

struct ExecSystemTables {
    // gRQ: the run queues of the standard systems with threads, then the 128
    // of the extra systems.
    PrEQ* rq = nullptr;
    int32_t nRQs = 0;
    int32_t nTotalExecSystems = 0;
    // gEC: the contexts of the standard systems (entry 0 gUIEC), then the
    // 128 extra ones.
    ExecContext** ec = nullptr;
    int32_t nECs = 0;
    int32_t nEContexts = 0;
    std::atomic<int32_t> contextsInUse{0};
    // gESysRQs, gESysECs, gRealESysIdx by the low half of the number.
    std::atomic<PrEQ*> sysRQs[kNumSystemSlots] = {};
    std::atomic<ExecContext*> sysECs[kNumSystemSlots] = {};
    std::atomic<int32_t> realSysIdx[kNumSystemSlots] = {};
    // gESysByPriority: the serving system by priority and class.
    int32_t byPriority[kNumExecPriorities][kNumExecClasses] = {};
    std::atomic<bool> initialized{false};
    // gZBInternals: the run-queue array, the context array, and at word 5
    // the nesting counter of entry-point calls.
    intptr_t internals[6] = {};
};

ExecSystemTables& GetExecSystemTables();

// gUIEC, null while the systems are down.
ExecContext* UIExecContext();
// The run queue and the first context of the system serving a number; null
// for an invalid number or an empty slot.
PrEQ* RunQueueOfSystem(int32_t system);
ExecContext* FirstContextOfSystem(int32_t system);
// The number of the system that serves n; -1 for an invalid number.
int32_t RealExecSystem(int32_t system);
// The system serving a priority (5, a subroutine, as normal) and a class
// ("same as caller" as standard).
int32_t SystemForPriorityAndClass(int32_t priority, int32_t execClass);
// The run queues of the standard systems with threads.
int32_t StandardRunQueueCount();
PrEQ* StandardRunQueue(int32_t i);
// Every context of the table, the extra ones included; null past the end.
int32_t ExecContextCount();
ExecContext* ExecContextAt(int32_t i);
