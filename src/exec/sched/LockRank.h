// The lock-rank checker: every ranked lock names its rank when taken, and a
// thread that takes a lock of a lower rank than one it already holds (other
// than a lock it holds itself, ThMutex being recursive) is reported at once.
// The bookkeeping is one small per-thread stack, cheap enough to stay on in
// every build.
#pragma once

#include <cstdint>

#include "manager/report/ThMutex.h"

enum class LockRank : int32_t {
    kRelaunchRecord = 10,   // an operation's own record, for its whole run
    kMechNameMap = 20,      // a factory's name map
    kMechMultiAcquire = 25, // the notifier factory's lock around taking several units
    kMechUnit = 30,         // a queue or notifier (several at once under the multi-acquire lock)
    kMechUnitJar = 40,      // a factory's refnum jar and the use counts
    kNotifierSequence = 50, // numbering and delivering a notification
    kWaitNodeList = 60,     // a unit's readers or writers
    kWokenRecord = 70,      // a parked record being woken
};

// Takes or gives back m, checking the order first; a null lock (one a
// factory does not have) is nothing to take.
void RankedAcquire(ThMutex m, LockRank rank);
void RankedRelease(ThMutex m);

// Runs proc(arg) at once when the thread holds no ranked lock, else as soon
// as it gives back its last one. Callbacks that may run inside a locked
// region (occurrence handlers fired by the thread that arms a timer) go
// through here when they take ranked locks themselves.
void RunWithoutRankedLocks(void (*proc)(void*), void* arg);

// Order faults seen since the start of the process.
int32_t LockRankFaults();

class RankedLock {
public:
    RankedLock(ThMutex m, LockRank rank) : m_mutex(m) { RankedAcquire(m_mutex, rank); }
    ~RankedLock() { RankedRelease(m_mutex); }
    RankedLock(RankedLock const&) = delete;
    RankedLock& operator=(RankedLock const&) = delete;

private:
    ThMutex m_mutex;
};
