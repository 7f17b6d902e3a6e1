/*
 * Times intervals for latency statistics: Start stores a clock reading, and Stop subtracts it from
 * a new one and folds the difference into the total, the extremes and the count. Stop leaves the
 * start in place, so a second Stop measures from the same Start again.
 */
#include "manager/diag/PlatformEventTimer.h"

#include <initializer_list>

PlatformEventTimer::PlatformEventTimer(Clock clock) : m_clock(clock ? clock : HRTimeNow) {
    for (_HRTime* t : {&m_start, &m_total, &m_reserved, &m_max, &m_min})
        HRTimeClear(t);
}

int32_t PlatformEventTimer::Start() {
    return m_clock(&m_start);
}

void PlatformEventTimer::Stop() {
    _HRTime now;
    HRTimeClear(&now);
    m_clock(&now);
    if (HRTimeCompare(now, m_start) < 0)
        return;
    _HRTime interval;
    HRTimeSub(now, m_start, &interval);
    HRTimeAdd(m_total, interval, &m_total);
    // The first interval sets both extremes; compared with a minimum still cleared to zero, no
    // later interval would be smaller.
    if (m_count == 0) {
        m_min = interval;
        m_max = interval;
    } else {
        if (HRTimeCompare(interval, m_min) < 0)
            m_min = interval;
        if (HRTimeCompare(interval, m_max) > 0)
            m_max = interval;
    }
    ++m_count;
}

void PlatformEventTimer::GetLatencyStats(uint32_t* count, _HRTime* total, _HRTime* reserved, _HRTime* minimum,
                                         _HRTime* maximum) const {
    if (count)
        *count = m_count;
    if (total)
        *total = m_total;
    if (reserved)
        *reserved = m_reserved;
    if (minimum)
        *minimum = m_min;
    if (maximum)
        *maximum = m_max;
}
