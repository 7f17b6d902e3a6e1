// The configuration of the standard execution systems: the compiled table
// of thread counts, fallbacks, class bases and thread priorities, the
// counts read from the configuration at initialisation (the default count
// token 139, one token a system from 140 to 164), the map from every number
// to the system that serves it, and the lazy marks of the threads in use.
#pragma once

#include <cstdint>

#include "exec/sched/ExecSystemNumbers.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

inline constexpr int32_t kDefaultCountToken = 139;
inline constexpr int32_t kFirstSystemToken = 140;

struct ExecSystemConfig {
    int32_t threads;       // 0 none, -1 the default count
    int32_t slot;          // its run queue in gRQ
    int32_t firstContext;  // its first context in gEC
    int32_t fallback;
    int32_t classBase;
    int32_t priority;  // thread priority level 0 to 4
};

struct ExecConfiguration {
    ExecSystemConfig systems[kNumStandardSystems];
    int32_t nParallelExecs;  // -1: the per-system counts apply
    int32_t nProcessors;
    int32_t factDefaultsUsed;
    int32_t customConfigInFile;
    bool usedPriorities[kNumExecPriorities];
    bool usedClasses[kNumExecClasses];
    bool usedThreadsChanged;
};

ExecConfiguration& GetExecConfiguration();

// The compiled table and values.
void ResetExecConfiguration();
// Reads the counts, drops the systems the platform cannot give their
// priority and settles every count.
void ReadExecThreadCounts();
// Fills the tables of the system that serves each number (the fallback
// chain, which continues at the number's own priority when it enters
// another class) and the system of each priority and class.
void MapExecSystems();

extern "C" {

// The thread configuration in a handle of 28 int32: 27, the counts of
// systems 1 to 25, the default count and the number of processors. op 0
// from the running configuration, 1 from the configuration file (-2 for an
// absent key), 2 written back. 1 for another op, and for op 2 when the
// first word is not 27; ops 0 and 1 first resize such a handle.
MgErr ConfigExec(UHandle handle, int32_t op);

}  // extern "C"
