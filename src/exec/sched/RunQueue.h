// The run queue of one execution system: its five-level run queue, the
// one-level rest queue of elements that gave way, the lock guarding both,
// and the wake-up of its threads. Wake-ups and callbacks run after the lock
// is released; no thread holds two of these locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

using ExecWakeUpProc = void (*)();

struct PrEQ {
    uint32_t tag = 0;  // kPrEQTag
    int32_t system = 0;
    ExecQ* runQ = nullptr;
    // Run when work arrives and threads wait (the user-interface system's).
    std::atomic<ExecWakeUpProc> wakeUp{nullptr};
    ThMutex lock = nullptr;
    // Threads asleep in DeqExecQ; for the user-interface system 1 while its
    // thread is outside its background pass.
    std::atomic<int32_t> waiting{0};
    ExecQ* restQ = nullptr;
    std::atomic<int32_t> restPresent{0};
    int32_t restSkip = 0;
    int32_t nThreads = 0;
    ExecContext** firstContext = nullptr;  // the system's first entry of the context table
};

// 2 when memory fails, leaving nothing allocated.
MgErr InitPrEQ(PrEQ* rq, int32_t system);
void DisposePrEQ(PrEQ* rq);

// Into the run queue; wakes a thread when one waits.
void EnQProtected(PrEQ* rq, QElement* element);
// The run queue of the element's context, else of its data space: the
// per-element table, the VI-entry record's, else its execution system's.
void EnQRunQ(QElement* element);
// Onto the run queue of that system; a bad element (with "checkQElements")
// or system number is reported and nothing is queued.
void EnqPrRunQ(int32_t system, QElement* element);
// -1: the data space's own run queue; a valid number: EnqPrRunQ; 1, and
// nothing queued, for any other.
int32_t ScheduleOnSystem(QElement* element, int32_t system);
// 1 when removed from the run queue.
int32_t RemExecQ(PrEQ* rq, QElement* element);
// Signals the events of the system's running contexts in order; with all 0
// it stops at the first signal that woke a sleeping thread.
void SignalExecThreads(PrEQ* rq, int32_t all);

// The next element for the context, sleeping on its event while there is
// none and wait and keep running are set; null when it stops or, without
// wait, finds nothing.
QElement* DeqExecQ(PrEQ* rq, int32_t wait, ExecContext* context);
// The element to run after the current one, which may give way to waiting
// or resting elements.
QElement* CondSched(PrEQ* rq, QElement* current, ExecContext* context);

// Compiled code's voluntary yield: into its context's rest queue, or its run
// queue while its data space is being reset.
void Rest(QElement* element);
// Moves the resting elements of every standard system back to its run queue.
void WakeUpRest();
// From the rest queue while it may hold elements (key as DeQFiltered).
QElement* DeQRest(PrEQ* rq, uint32_t key);
// Every resting element, in order, back to the run queue; under the lock.
void MoveRestToRun(PrEQ* rq);
// Under the lock: MoveRestToRun, then the element (when given) onto the run
// queue.
void ReleaseRestAndEnQ(PrEQ* rq, QElement* element);
