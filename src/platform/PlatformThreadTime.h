// CPU use by priority class: the processor time of the engine's tasks since
// the accounting started, grouped by the priority levels the engine runs its
// threads at, as shares of the processor time that passed.
#pragma once

#include <cstdint>

extern "C" {

// Starts (or restarts) the accounting from now; 0.
int32_t ThreadTimeCounterInit(void);
// Stops it; 0, also when it was not running.
int32_t ThreadTimeCounterUnInit(void);
// The percentages of the machine's processor time since the start used by
// tasks of low (priority 110 and below), normal (91 to 109), high (7 to 90)
// and time-critical (6 and above) priority, and the rest as idle. Every
// figure is 0 while the accounting is off; a null output is skipped. 0, or
// -1 while the accounting is off.
int32_t ThreadTimeGetPrioritizedCPUUsage(double* idle, double* low, double* normal, double* high,
                                         double* timeCritical);

}  // extern "C"
