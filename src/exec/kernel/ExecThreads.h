// The threads of the execution systems: their start, each one's wrapper
// around the kernel loop, and their stop, which waits a bounded time.
#pragma once

#include <cstdint>

#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// The group procedure of a system's threads: the run queue's wake-up
// callback when it has one, else one waiting thread woken.
void ExecSignalProc(PrEQ* rq);
// ExecSignalProc as a thread-group procedure, the run queue as its data.
void ExecSignalGroupProc(uintptr_t rq);

// Starts a thread for each of the count contexts that has none, named
// "Zembrol Execution System <system> Thread <i>"; the first one's group
// becomes the system's, served by ExecSignalProc over rq. Returns when each
// thread runs (an error of the thread layer ends it).
MgErr StartContextThreads(ExecContext* const* contexts, int32_t count, PrEQ* rq, int32_t system);

// How long a stop waits for the threads, in milliseconds (10 s unless set).
void SetExecStopBound(int32_t ms);
int32_t ExecStopBound();

// Tells the threads of the contexts to stop and waits for each, reporting
// under the prefix ("FE: " or "StopExtraESystem: "), until the bound passes;
// clears the group procedure of the first context of each system. A thread
// that did not stop is reported by name; false then, and its context, its
// record and what it may still use must stay allocated.
bool StopContextThreads(ExecContext* const* contexts, int32_t count, char const* prefix, bool raiseBackground);
