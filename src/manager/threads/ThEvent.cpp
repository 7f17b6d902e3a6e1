/*
 * Lets a thread sleep until another signals it, using a flag that a single wait can take and a
 * binary semaphore that only cuts the sleep short. The C entry points check the handle and its
 * verifier, then forward to the platform object made by ThEventCreate. A wait counts itself in
 * m_waiters, then alternates between trying to take the flag and sleeping; a signal clears the
 * flag and gives the semaphore only if it sees a waiter. An event must outlive the calls that use
 * it, so ThEventDestroy comes after the last wait and signal have returned.
 */
#include "manager/threads/ThEvent.h"

#include <atomic>
#include <new>

#include "manager/report/AtomicCounters.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ProcessorGlue.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformClock.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/ThEvent";
constexpr int32_t kPumpIntervalMs = 30;

std::atomic<ThAllocTrackerHook const*> s_tracker{nullptr};
std::atomic<ThPumpProc> s_msgPump{nullptr};

bool BadEvent(ThEvent e) {
    return e->verifier != kThEventVerifier;
}

void ReportBadEvent(int line, char const* operation) {
    DebugStream(kModule, line, _rcsid_, kDAbort) << "Bad ThEvent in " << operation << "()";
}

double Milliseconds(_HRTime t) {
    return HRTimeToSeconds(t) * 1000.0;
}

}  // namespace

extern "C" int32_t VxWorksGetTicksPerSecond(void) {
    static std::atomic<int32_t> s_ticksPerSecond{-1};
    int32_t rate = s_ticksPerSecond.load();
    if (rate == -1) {
        rate = sysClkRateGet();
        s_ticksPerSecond.store(rate);
    }
    return rate;
}

int32_t PlatformEventVxWorks::Init(int32_t initiallySignalled) {
    m_unsignalled = initiallySignalled ? 0 : 1;
    m_waiters = 0;
    // A full semaphore is left over when the first wait takes the flag without sleeping. A later
    // wait's first sleep then ends at once, finds the flag set and sleeps again, so the extra give
    // costs one turn of the loop.
    m_sem = semBCreate(SEM_Q_FIFO, initiallySignalled ? SEM_FULL : SEM_EMPTY);
    return m_sem ? mgNoErr : mFullErr;
}

int32_t PlatformEventVxWorks::Uninit() {
    return semDelete(m_sem) == OK ? mgNoErr : bogusError;
}

int32_t PlatformEventVxWorks::Signal() {
    AtomicFetchAndClear(&m_unsignalled);
    // Read in order after the flag, so that a waiter that missed the flag is seen.
    if (std::atomic_ref<int32_t>(m_waiters).load() == 0)
        return 0;
    // Several gives in a row leave the semaphore full just once, and the woken thread still has to
    // take the flag: when another wait takes it first, the sleeper goes back to sleep.
    semGive(m_sem);
    return 1;
}

int32_t PlatformEventVxWorks::Reset() {
    return AtomicTestAndSet(&m_unsignalled) == 0 ? 1 : 0;
}

int32_t PlatformEventVxWorks::Wait(int32_t timeoutMs) {
    return WaitLoop(timeoutMs, false, nullptr, 0);
}

int32_t PlatformEventVxWorks::WaitAndPump(ThPumpProc pump, int32_t pumpArg, int32_t intervalMs) {
    return WaitLoop(intervalMs, true, pump, pumpArg);
}

// A sleep only bounds the time until the flag is looked at again. A failing
// semaphore ends the wait, since sleeping on it again would only spin.
int32_t PlatformEventVxWorks::WaitLoop(int32_t timeoutMs, bool pumping, ThPumpProc pump, int32_t pumpArg) {
    // Counted before the flag is tested, the mirror of Signal's order: either this wait sees the
    // cleared flag, or Signal sees the count and gives the semaphore. Testing first would let a
    // signal fall between the two steps and leave the thread asleep.
    AtomicIncrement(&m_waiters);
    // Kept when the flag is taken without a sleep. Otherwise the last sleep decides, so a wait
    // that times out and then finds the flag cleared returns kThEventTimedOut even though it took
    // the signal.
    int32_t outcome = pumping ? kThEventWaitFailed : kThEventWoken;
    while (AtomicTestAndSet(&m_unsignalled) != 0) {
        // The thread stays counted while the pump runs, so a signal given from inside the pump
        // also gives the semaphore, and the sleep below ends at once.
        if (pump)
            pump(pumpArg);
        outcome = Sleep(timeoutMs);
        if (outcome == kThEventWaitFailed)
            break;
    }
    AtomicDecrement(&m_waiters);
    return outcome;
}

int32_t PlatformEventVxWorks::Sleep(int32_t timeoutMs) {
    int32_t ticks = timeoutMs < 0 ? WAIT_FOREVER : PlatformMsToTicksAtRate(timeoutMs, VxWorksGetTicksPerSecond());
    if (semTake(m_sem, ticks) == OK)
        return kThEventWoken;
    int32_t error = errnoGet();
    // A poll that finds the semaphore empty is a time-out of zero length.
    return error == S_objLib_OBJ_TIMEOUT || error == S_objLib_OBJ_UNAVAILABLE ? kThEventTimedOut
                                                                              : kThEventWaitFailed;
}

// Writes neither output, so the flags stay as the caller set them and ThEventMsgWait ends up
// returning 0.
int32_t PlatformEventVxWorks::MsgWaitMultiple(PlatformEvent*, int32_t, int32_t, int32_t*, int32_t*) {
    return kThEventWaitFailed;
}

void PlatformEventVxWorks::GetLatencyStats(uint32_t* count, _HRTime* average, _HRTime* minimum, _HRTime* maximum,
                                           _HRTime* total) const {
    if (count)
        *count = 0;
    for (_HRTime* t : {average, minimum, maximum, total})
        HRTimeClear(t);
}

void ThEventSetAllocTracker(ThAllocTrackerHook const* hook) {
    s_tracker.store(hook);
}

extern "C" MgErr ThEventCreate(ThEvent* out, char const*, int32_t initiallySignalled) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    // The verifier stays 0 until the platform object works, and the caller's handle is set after
    // that, so a half-made event is not handed out.
    auto* rec = new (std::nothrow) ThEventRec{0, nullptr};
    if (!rec)
        return mFullErr;
    auto* platform = new (std::nothrow) PlatformEventVxWorks;
    if (!platform || platform->Init(initiallySignalled) != mgNoErr) {
        delete platform;
        delete rec;
        return mFullErr;
    }
    rec->platform = platform;
    rec->verifier = kThEventVerifier;
    *out = rec;
    if (ThAllocTrackerHook const* t = s_tracker.load())
        t->recordNew(t->tracker, reinterpret_cast<intptr_t>(rec), sizeof *rec, kModule, __LINE__);
    return mgNoErr;
}

extern "C" void ThEventDestroy(ThEvent e) {
    if (!e)
        return;
    if (BadEvent(e)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad ThEvent in ThEventDestroy()";
        return;
    }
    uint32_t count = 0;
    _HRTime average{}, minimum{}, maximum{};
    e->platform->GetLatencyStats(&count, &average, &minimum, &maximum, nullptr);
    if (count != 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "ThEventDestroy:" << ": (ms) avg latency=" << DbgFmtNum(Milliseconds(average), "%.5f") << ";"
            << " nEvents=" << count << ";" << " min=" << DbgFmtNum(Milliseconds(minimum), "%.5f") << ";"
            << " max=" << DbgFmtNum(Milliseconds(maximum), "%.5f");
    }
    if (ThAllocTrackerHook const* t = s_tracker.load())
        t->recordRelease(t->tracker, reinterpret_cast<intptr_t>(e));
    if (e->platform->Uninit() != mgNoErr)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "DestroyPlatformEvent failed";
    delete e->platform;
    delete e;
}

extern "C" int32_t ThEventSignal(ThEvent e) {
    if (!e)
        return 0;
    if (BadEvent(e)) {
        ReportBadEvent(__LINE__, "ThEventSignal");
        return 0;
    }
    return e->platform->Signal();
}

extern "C" int32_t ThEventReset(ThEvent e) {
    if (!e)
        return 0;
    if (BadEvent(e)) {
        ReportBadEvent(__LINE__, "ThEventReset");
        return 0;
    }
    return e->platform->Reset();
}

extern "C" void ThEventWait(ThEvent e) {
    if (!e)
        return;
    if (BadEvent(e)) {
        ReportBadEvent(__LINE__, "ThEventWait");
        return;
    }
    if (e->platform->Wait(-1) == kThEventWaitFailed)
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Wait on event failed";
}

extern "C" void ThEventWaitAndPump(ThEvent e, ThPumpProc pump, int32_t intervalMs, int32_t arg) {
    // Runs even for a null event. WaitLoop pumps again before its first sleep, so an event not yet
    // signalled gets two pump calls before the thread sleeps, and one already signalled gets one.
    if (pump)
        pump(arg);
    if (!e)
        return;
    if (BadEvent(e)) {
        ReportBadEvent(__LINE__, "ThEventWaitAndPump");
        return;
    }
    e->platform->WaitAndPump(pump, arg, intervalMs);
}

void ThEventSetMsgPump(ThPumpProc pump) { s_msgPump = pump; }

extern "C" void ThEventWaitWithPump(ThEvent e, int32_t arg) {
    // Read once, so that the pointer tested is the one called even if another is installed
    // meanwhile.
    ThPumpProc const pump = s_msgPump.load();
    if (pump && ThIsStartUpThread())
        ThEventWaitAndPump(e, pump, kPumpIntervalMs, arg);
    else
        ThEventWait(e);
}

extern "C" int32_t ThEventMsgWait(ThEvent e, ThEvent other, int32_t a, int32_t b) {
    if (!e)
        return 1;
    for (ThEvent event : {e, other}) {
        if (event && BadEvent(event)) {
            ReportBadEvent(__LINE__, "ThEventMsgWait");
            return 0;
        }
    }
    PlatformEvent* otherPlatform = other && other != e ? other->platform : nullptr;
    int32_t firstSignalled = 0, otherSignalled = 0;
    int32_t rc = e->platform->MsgWaitMultiple(otherPlatform, a, b, &firstSignalled, &otherSignalled);
    return rc == 0 && !firstSignalled && !otherSignalled ? 1 : 0;
}
