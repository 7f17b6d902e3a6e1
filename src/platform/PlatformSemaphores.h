// Semaphores: binary semaphores for waking waiters and mutual-exclusion
// semaphores for locks.
//
// A take that fails returns ERROR and leaves the reason in errnoGet():
// S_objLib_OBJ_TIMEOUT when a timed take ran out of time,
// S_objLib_OBJ_UNAVAILABLE when a NO_WAIT take found the semaphore taken,
// anything else for a real failure.
#pragma once

#include <cstdint>

#include "platform/PlatformFutexMutex.h"
#include "platform/PlatformStatus.h"

inline constexpr int32_t SEM_Q_FIFO = 0x0;          // waiters in arrival order
inline constexpr int32_t SEM_Q_PRIORITY = 0x1;      // waiters by priority
inline constexpr int32_t SEM_DELETE_SAFE = 0x4;     // accepted; tasks are never deleted while running
inline constexpr int32_t SEM_INVERSION_SAFE = 0x8;  // priority inheritance; needs SEM_Q_PRIORITY

inline constexpr int32_t SEM_EMPTY = 0;
inline constexpr int32_t SEM_FULL = 1;

inline constexpr int32_t WAIT_FOREVER = -1;
inline constexpr int32_t NO_WAIT = 0;

// The two kinds of semaphore, told apart by a tag so that a take or give of a
// mutex reaches its lock without an indirect call.
struct PlatformSemaphore {
    enum class Kind { kBinary, kMutex };
    explicit PlatformSemaphore(Kind k) : kind(k) {}
    Kind const kind;
};
typedef PlatformSemaphore* SEM_ID;

// The lock word of a mutual-exclusion semaphore.
struct PlatformMutexSemaphore : PlatformSemaphore {
    explicit PlatformMutexSemaphore(bool inheritPriority)
        : PlatformSemaphore(Kind::kMutex), lock(inheritPriority && PlatformFutexMutex::HostInheritsPriority()) {}
    PlatformFutexMutex lock;
};

// The take of a free mutual-exclusion semaphore (one made by semMCreate, or
// null) and its last give while nobody waits, inline for the engine's locks:
// true when done, false when semTake or semGive must do it (a held mutex, a
// take again, waiters).
inline bool semMTakeFree(SEM_ID sem) {
    return sem && static_cast<PlatformMutexSemaphore*>(sem)->lock.TryLockFree();
}
inline bool semMGiveFree(SEM_ID sem) {
    return sem && static_cast<PlatformMutexSemaphore*>(sem)->lock.UnlockFree();
}

extern "C" {

// A binary semaphore, full or empty; gives do not accumulate. Null on bad
// options or state, or when memory is short.
SEM_ID semBCreate(int32_t options, int32_t initialState);

// A mutual-exclusion semaphore: its owner may take it again and gives it as
// many times; with SEM_INVERSION_SAFE the owner inherits the priority of
// waiters where the host supports it.
SEM_ID semMCreate(int32_t options);

// Waits for the semaphore: WAIT_FOREVER, NO_WAIT or a number of clock ticks.
STATUS semTake(SEM_ID sem, int32_t ticks);

// Makes a binary semaphore full and wakes one waiter; releases one level of a
// mutex semaphore, which only its owner may do (S_semLib_INVALID_OPERATION).
STATUS semGive(SEM_ID sem);

// Deletes the semaphore, which no task may use or wait on any more. A mutex
// semaphore held by another task is left alone (ERROR, S_objLib_OBJ_UNAVAILABLE);
// one held by the caller is released first.
STATUS semDelete(SEM_ID sem);

}  // extern "C"
