// A one-shot timer over one occurrence and one handler: calls a procedure once,
// a given number of milliseconds after it is started, unless it is cancelled
// or started again first. Protocol connections use it for inactivity and
// keep-alive checks.
//
// The procedure runs in the thread group of the thread that started the
// timer, when that group processes its occurrences. The timer takes no lock;
// it belongs to one owner.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/OccurrenceManager.h"

enum : MgErr { kOccurTimerNotInitErr = 68 };  // Start of a timer without its occurrence

class OccurTimer {
public:
    OccurTimer() = default;
    ~OccurTimer();
    OccurTimer(OccurTimer const&) = delete;
    OccurTimer& operator=(OccurTimer const&) = delete;

    // 1 for a null procedure; 0 when already initialised (nothing changes);
    // 2 when the occurrence or its handler cannot be had.
    MgErr Init(OccHdlrProc procedure, uintptr_t argument);
    // Fires the procedure once, milliseconds from now, replacing any pending
    // firing; a negative time only cancels. 68 before Init.
    MgErr Start(int32_t milliseconds);
    void Cancel();
    // Back to the empty state; the result of freeing the handler.
    MgErr Dispose();

    bool IsAllocated() const { return m_allocated != 0; }

private:
    Occurrence m_occurrence = 0;
    OccHandler m_handler = 0;
    int32_t m_allocated = 0;
};
