// Mutexes: every lock of the engine. A ThMutex is owner-recursive (its owner
// may acquire it again and releases it as often), queues waiters by priority
// and inherits their priority. Acquiring or releasing a null ThMutex does
// nothing, so optional locks need no test.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "platform/PlatformSemaphores.h"

// The lock behind a ThMutex; each result is 0 or an MgErr.
class PlatformMutex {
public:
    virtual ~PlatformMutex() = default;
    virtual MgErr Acquire() = 0;
    virtual MgErr Release() = 0;
    virtual MgErr Init() = 0;
    virtual MgErr Uninit() = 0;

    // The mutual-exclusion semaphore that Acquire takes and Release gives,
    // when the lock is one; null otherwise. ThMutexAcquire takes it when it
    // is free, and ThMutexRelease gives the last take back while nobody
    // waits, without a call.
    SEM_ID Semaphore() const { return m_sem; }

protected:
    SEM_ID m_sem = nullptr;  // made by semMCreate
};

// PlatformMutex over a mutual-exclusion semaphore, its only field.
class PlatformMutexVxWorks final : public PlatformMutex {
public:
    MgErr Acquire() override;  // 0, or bogusError
    MgErr Release() override;  // 0, or bogusError (also when the caller is not the owner)
    MgErr Init() override;     // 0, or mFullErr when no semaphore could be made
    // 0, or bogusError while another thread holds the mutex (it is then kept).
    MgErr Uninit() override;
};

inline constexpr uint32_t kThMutexVerifier = 0x4D757478;  // "Mutx"

struct ThMutexRec {
    PlatformMutex* platform;
    uint32_t verifier;
};
typedef ThMutexRec* ThMutex;

// An allocation tracker as the mutex and event records see it: the thread
// manager hands one over, wrapping its tracker object.
struct ThAllocTrackerHook {
    void* tracker;
    void (*recordNew)(void* tracker, intptr_t item, long size, char const* file, long line);
    void (*recordRelease)(void* tracker, intptr_t item);
};

extern "C" {

// Stores a new mutex in *out; on failure *out is null and the result is
// mFullErr (mgArgErr for a null out). The name is for diagnostics only.
MgErr ThMutexCreate(ThMutex* out, char const* name);
void ThMutexDestroy(ThMutex m);
void ThMutexAcquire(ThMutex m);
void ThMutexRelease(ThMutex m);

}  // extern "C"

// A mutex for the life of the process, never destroyed, so no tracker is
// told of it; null when memory is short.
ThMutex ThMutexCreateForProcess(char const* name);

// Installs the tracker told of every mutex made and destroyed; null for none
// (the default). The hook must stay valid until it is replaced.
void ThMutexSetAllocTracker(ThAllocTrackerHook const* hook);
