// The execution systems as a whole: their initialisation, which builds the
// run queues and contexts of the configured systems but starts no thread,
// the lazy start of the threads that VIs need, and the shutdown.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class VirtualInstrument;

extern "C" {

// Builds every table (an error undoes them all and is returned). No thread
// but the countdown thread of the ticker is started.
MgErr InitExec(void);
// Stops every thread, waiting a bounded time for each, and frees the
// tables. The resources of a thread that did not stop stay allocated.
void FinishExec(void);

// Starts the missing threads of a system: 1 for an invalid number, 0 for a
// system without threads.
MgErr StartExecThreads(int32_t system);
// Marks the priority and preferred class of a runnable VI used.
void MarkThreadsUsed(VirtualInstrument* vi);
// Marks priority p used (below 5) and, after a change, starts the threads of
// the standard systems whose class and priority are both used.
void StartUsedThreads(int32_t priority);

}  // extern "C"

// The user-interface pass quantum in ticker periods (0 without a ticker),
// and whether the ticker runs.
int32_t ExecSlice();
// The execution profiler's mutex ("profileMutex"); null outside the
// execution systems' life.
ThMutex ExecProfileMutex();
bool ExecTickerWorking();
