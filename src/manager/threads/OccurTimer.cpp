/*
 * Builds a restartable timer from one occurrence, fired through OccurAtTime, and one handler bound
 * to it: Init must succeed before Start, each Start first cancels the earlier one, and Dispose
 * returns the object to a state that Init accepts again.
 */
#include "manager/threads/OccurTimer.h"

#include "manager/time/TimeManager.h"

OccurTimer::~OccurTimer() {
    Dispose();
}

MgErr OccurTimer::Init(OccHdlrProc procedure, uintptr_t argument) {
    if (!procedure)
        return mgArgErr;
    if (m_allocated)
        return mgNoErr;
    m_occurrence = AllocOccur();
    m_handler = m_occurrence ? AllocOccurHdlr(m_occurrence, procedure, argument) : 0;
    if (!m_occurrence || !m_handler) {
        if (m_handler)
            DeallocOccurHdlr(m_handler);
        if (m_occurrence)
            DeallocOccur(m_occurrence);
        m_occurrence = 0;
        m_handler = 0;
        return mFullErr;
    }
    m_allocated = 1;
    return mgNoErr;
}

MgErr OccurTimer::Start(int32_t milliseconds) {
    if (!m_allocated)
        return kOccurTimerNotInitErr;
    Cancel();
    if (milliseconds < 0)
        return mgNoErr;
    // The handler is armed before the time is set: the argument 1 marks earlier firings as seen,
    // so one that came before this call would be lost.
    MgErr err = OnOccurrence(m_handler, 1);
    MgErr timeErr = OccurAtTime(m_occurrence, MilliSecs() + static_cast<uint32_t>(milliseconds));
    return err ? err : timeErr;
}

void OccurTimer::Cancel() {
    if (!m_allocated)
        return;
    CancelOnOccur(m_handler);
    OccurCancelTimer(m_occurrence);
}

MgErr OccurTimer::Dispose() {
    Cancel();
    MgErr err = mgNoErr;
    if (m_handler)
        err = DeallocOccurHdlr(m_handler);
    if (m_occurrence)
        DeallocOccur(m_occurrence);
    m_occurrence = 0;
    m_handler = 0;
    m_allocated = 0;
    return err;
}
