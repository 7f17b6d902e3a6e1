// Events: every blocking wait of one thread for another. An event is
// auto-resetting: each signal lets exactly one wait finish, a signal given
// while nobody waits is kept until the next wait takes it, and several
// signals before a wait count as one.
#pragma once

#include <cstdint>

#include "manager/report/HRTime.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "platform/PlatformSemaphores.h"

// Called while a wait goes on, with the argument given to the wait.
typedef void (*ThPumpProc)(int32_t arg);

// Outcomes of a wait: how its last sleep ended.
enum : int32_t {
    kThEventWoken = 0,
    kThEventTimedOut = 1,
    kThEventWaitFailed = 2
};

// The waiting object behind a ThEvent.
class PlatformEvent {
public:
    virtual ~PlatformEvent() = default;
    // 1 when a sleeping waiter was woken, else 0.
    virtual int32_t Signal() = 0;
    // 1 when the event was signalled, else 0.
    virtual int32_t Reset() = 0;
    // Waits until signalled; each sleep lasts at most timeoutMs (negative: no limit).
    virtual int32_t Wait(int32_t timeoutMs) = 0;
    // The same, calling pump(pumpArg) before each sleep of at most intervalMs.
    virtual int32_t WaitAndPump(ThPumpProc pump, int32_t pumpArg, int32_t intervalMs) = 0;
    // Waits on two events while pumping messages: 0, or kThEventWaitFailed when not supported.
    virtual int32_t MsgWaitMultiple(PlatformEvent* other, int32_t, int32_t, int32_t* firstSignalled,
                                    int32_t* otherSignalled) = 0;
    // Signal-to-wake latency: the number of events measured and the average,
    // least, greatest and total latency. Null times are skipped.
    virtual void GetLatencyStats(uint32_t* count, _HRTime* average, _HRTime* minimum, _HRTime* maximum,
                                 _HRTime* total) const = 0;
    // 0, or mFullErr when the event could not be made.
    virtual int32_t Init(int32_t initiallySignalled) = 0;
    // 0, or bogusError.
    virtual int32_t Uninit() = 0;
};

// PlatformEvent over a binary semaphore, which waiters sleep on, and a flag
// that tells whether the event is signalled. It measures no latency.
class PlatformEventVxWorks final : public PlatformEvent {
public:
    int32_t Signal() override;
    int32_t Reset() override;
    int32_t Wait(int32_t timeoutMs) override;
    int32_t WaitAndPump(ThPumpProc pump, int32_t pumpArg, int32_t intervalMs) override;
    int32_t MsgWaitMultiple(PlatformEvent* other, int32_t, int32_t, int32_t* firstSignalled,
                            int32_t* otherSignalled) override;
    void GetLatencyStats(uint32_t* count, _HRTime* average, _HRTime* minimum, _HRTime* maximum,
                         _HRTime* total) const override;
    int32_t Init(int32_t initiallySignalled) override;
    int32_t Uninit() override;

private:
    int32_t WaitLoop(int32_t timeoutMs, bool pumping, ThPumpProc pump, int32_t pumpArg);
    int32_t Sleep(int32_t timeoutMs);

    int32_t m_waiters = 0;       // threads inside a wait
    uint32_t m_unsignalled = 1;  // 0 when signalled
    SEM_ID m_sem = nullptr;
};

inline constexpr uint32_t kThEventVerifier = 0x45766E74;  // "Evnt"

struct ThEventRec {
    uint32_t verifier;
    PlatformEvent* platform;
};
typedef ThEventRec* ThEvent;

extern "C" {

// Stores a new event in *out; on failure *out is null and the result is
// mFullErr (mgArgErr for a null out). The name is for diagnostics only.
MgErr ThEventCreate(ThEvent* out, char const* name, int32_t initiallySignalled);
void ThEventDestroy(ThEvent e);
// 1 when a sleeping waiter was woken, else 0.
int32_t ThEventSignal(ThEvent e);
// 1 when the event was signalled, else 0.
int32_t ThEventReset(ThEvent e);
void ThEventWait(ThEvent e);
// Calls pump(arg) once and then before each sleep of at most intervalMs until signalled.
void ThEventWaitAndPump(ThEvent e, ThPumpProc pump, int32_t intervalMs, int32_t arg);
// On the start-up thread, waits while running the installed message pump
// (the user-interface loop) every 30 ms; on any other thread, or while no
// pump is installed, waits.
void ThEventWaitWithPump(ThEvent e, int32_t arg);
// 1 for a null event or when the wait reports neither event signalled, else 0.
int32_t ThEventMsgWait(ThEvent e, ThEvent other, int32_t, int32_t);

// The system clock's ticks per second, read once.
int32_t VxWorksGetTicksPerSecond(void);

}  // extern "C"

// Installs the tracker told of every event made and destroyed; null for none
// (the default). The hook must stay valid until it is replaced.
void ThEventSetAllocTracker(ThAllocTrackerHook const* hook);

// Installs the message pump that waits on the start-up thread run; null for
// none. The window manager installs its loop pass at start-up.
void ThEventSetMsgPump(ThPumpProc pump);
