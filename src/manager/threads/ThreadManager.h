// The thread manager: every engine thread is created, registered, given its
// engine priority and destroyed here. Also the deadline event that the
// occurrence timer waits on and a few lock-based word operations.
#pragma once

#include <cstdint>

#include "manager/report/HRTime.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class AllocTracker;

inline constexpr int32_t kThMaxThreads = 2048;
inline constexpr int32_t kThNameSize = 64;

// Engine priority levels.
enum {
    kThBackground = 0,
    kThNormal = 1,
    kThHigh = 2,
    kThVeryHigh = 3,
    kThCritical = 4,
    kThNumPriorities = 5
};

typedef int32_t (*ThThreadProc)(void* argument);

struct THTHREADREC {
    uint32_t verifier;     // "Thrd"
    int32_t taskId;        // the platform's task id
    int32_t index;         // slot in the thread table
    uintptr_t userDataA;   // free for the creator; holds a pointer where one is needed
    uint32_t userDataB;    // free for the creator
    int32_t adopted;       // 1 when the engine did not spawn the task
    ThThreadProc entry;
    void* argument;
};
typedef THTHREADREC* ThThread;

struct ThTmoEvent;

// Holds a ThMutex for the scope; a null mutex is no lock.
class ThMutexLock {
public:
    explicit ThMutexLock(ThMutex m) : m_mutex(m) { ThMutexAcquire(m_mutex); }
    ~ThMutexLock() { ThMutexRelease(m_mutex); }
    ThMutexLock(ThMutexLock const&) = delete;
    ThMutexLock& operator=(ThMutexLock const&) = delete;

private:
    ThMutex m_mutex;
};

extern "C" {

void ThInit(void);
void ThInitStartUpThread(void);
void ThUninit(void);
void ThDumpLeaks(void);

MgErr ThThreadCreate(ThThread* out, ThThreadProc entry, void* argument, char const* name);
void ThThreadDestroy(ThThread thread);
void SysThreadDestroy(int32_t taskId);
MgErr ThThreadAdoptCurrent(ThThread* out);
MgErr ThThreadSetPriority(ThThread thread, int32_t level);
int32_t ThThreadGetPriority(ThThread thread);
int32_t ThSysPriority(int32_t level, int32_t const* newPrio, int32_t* oldPrio);
void ThGetPrioInfo(int32_t out[3]);
// The same words as the execution systems compare them with their levels:
// 1, 3 and 1 here, so that every level is available.
void ThGetPriorityInfo(int32_t out[3]);
ThThread ThThreadGetCurrent(void);
int32_t ThThreadGetIndex(ThThread thread);
bool ThIsStartUpThread(void);
int32_t ThThreadIsReady(ThThread thread);
void ThThreadSetData(ThThread thread, uintptr_t a, uint32_t b);
uint32_t ThThreadGetData(ThThread thread, uintptr_t* a);
// The name the task was spawned with; empty for adopted tasks.
void ThThreadGetName(ThThread thread, char name[kThNameSize]);

MgErr ThTmoEventCreate(ThTmoEvent** out);
void ThTmoEventDestroy(ThTmoEvent* event);
void ThTmoEventSet(ThTmoEvent* event, uint32_t deadline);
void ThTmoEventWait(ThTmoEvent* event);
// The times a set woke the waiter: only a deadline before the one it sleeps
// towards does; a later one is read when the earlier one comes.
uint32_t ThTmoEventWakes(ThTmoEvent* event);

uint32_t ThSleepUntil(uint32_t until, uint32_t now);
void ThGetHighResTime(_HRTime* t);
int32_t ThCompareAndSwap(uintptr_t* p, uintptr_t newValue, uintptr_t expected, ThMutex m);
uintptr_t ThExchange(uintptr_t* p, uintptr_t newValue, ThMutex m);
void ThLockedCopyPair(uint32_t a[2], uint32_t b[2], bool toB, ThMutex m);
int32_t ThTimeText(void* a, void* b, void* c, void* d);

}  // extern "C"

// Installs the allocation trackers of threads, mutexes and events (each may be
// null); the thread manager owns them from then on. ThInit hands the mutex and
// event trackers to their code, ThDumpLeaks reports and deletes them.
void ThSetAllocTrackers(AllocTracker* threads, AllocTracker* mutexes, AllocTracker* events);
