// Tasks: threads with VxWorks-style ids and priorities.
//
// Task ids are positive int32 values issued here; 0 names the calling task.
// Priorities run from 0 (highest) to 255 (lowest). Each task's priority is
// kept here, so taskPriorityGet gives back what was set; where the process may
// use real-time scheduling the priority is also applied to the thread
// (SCHED_FIFO), otherwise the thread keeps the host's normal scheduling.
#pragma once

#include <cstdint>

#include "platform/PlatformStatus.h"

inline constexpr int32_t VX_FP_TASK = 0x0008;  // accepted; every thread has floating point
inline constexpr int32_t kTaskPriorityHighest = 0;
inline constexpr int32_t kTaskPriorityLowest = 255;
inline constexpr int32_t kTaskPriorityDefault = 100;  // of threads this layer did not spawn

extern "C" {

typedef void (*TaskEntry)(void* argument);

// Starts entry(argument) in a new thread; the task id, or ERROR. A null name
// gives "t" and the id; stack sizes below the platform's minimum are raised.
int32_t taskSpawn(char const* name, int32_t priority, int32_t options, int32_t stackSize, TaskEntry entry,
                  void* argument);

// Ends the task's life here. A finished task is joined: OK. A running thread is
// never stopped: it is detached and keeps running, and the result is ERROR with
// S_taskLib_TASK_DETACHED. Tasks this layer did not spawn are refused.
STATUS taskDelete(int32_t tid);

// Sleeps for the given clock ticks; 0 yields the processor.
STATUS taskDelay(int32_t ticks);

// The calling task's id; a thread this layer did not spawn gets one on its
// first call, which it keeps until it ends.
int32_t taskIdSelf(void);

// The number of the process, the same for all its tasks.
int32_t PlatformProcessId(void);

// 1 while the task exists and its entry has not returned, else 0.
int32_t taskIsReady(int32_t tid);

STATUS taskPriorityGet(int32_t tid, int32_t* priority);
STATUS taskPrioritySet(int32_t tid, int32_t priority);

// Up to maxTasks ids of live tasks, in ascending order; the number stored.
int32_t taskIdListGet(int32_t idList[], int32_t maxTasks);
// The task's name, cut to size - 1 bytes and NUL-terminated; a task this layer
// did not spawn has an empty name.
STATUS taskNameGet(int32_t tid, char* name, int32_t size);
// The processor time the task's thread has used, in nanoseconds; ERROR for a
// task that is gone or whose thread clock cannot be read.
STATUS taskCpuTimeGet(int32_t tid, uint64_t* nanoseconds);

}  // extern "C"
