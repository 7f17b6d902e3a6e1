// Status results and the per-task error number of the platform layer.
//
// Calls that can fail return ERROR (or a null id) and leave a code in the
// calling task's error number, read with errnoGet(); a successful call leaves
// the error number as it was.
#pragma once

#include <cstdint>

typedef int32_t STATUS;

inline constexpr STATUS OK = 0;
inline constexpr STATUS ERROR = -1;

// Error numbers: the owning library in the high half, the code in the low half.
enum : int32_t {
    S_memLib_NOT_ENOUGH_MEMORY = 0x00110001,
    S_taskLib_ILLEGAL_OPERATION = 0x00030067,
    S_taskLib_ILLEGAL_PRIORITY = 0x00030065,
    S_taskLib_TASK_DETACHED = 0x00030100,  // taskDelete of a running task: left running, detached
    S_semLib_INVALID_OPTION = 0x00160065,
    S_semLib_INVALID_OPERATION = 0x00160068,  // give of a mutex semaphore by a non-owner
    S_objLib_OBJ_ID_ERROR = 0x003D0001,       // null or unknown task, semaphore or module
    S_objLib_OBJ_UNAVAILABLE = 0x003D0002,    // a NO_WAIT take found the semaphore taken
    S_objLib_OBJ_TIMEOUT = 0x003D0004,        // a timed take ran out of time
    S_symLib_SYMBOL_NOT_FOUND = 0x001C000D,
    S_moduleLib_MODULE_NOT_FOUND = 0x00330001
};

extern "C" {

int32_t errnoGet(void);
void errnoSet(int32_t error);

}  // extern "C"
