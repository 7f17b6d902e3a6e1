// Latency statistics: the intervals between Start and Stop, measured with the
// high-resolution clock, as their count, total, minimum and maximum.
#pragma once

#include <cstdint>

#include "manager/report/HRTime.h"

class PlatformEventTimer {
public:
    // Reads the current time into its argument; 0 on success.
    typedef int32_t (*Clock)(_HRTime* now);

    // The clock is the real-time clock unless another is given (tests).
    explicit PlatformEventTimer(Clock clock = HRTimeNow);

    // Marks the start of an interval; the clock's result.
    int32_t Start();
    // Records the interval since the last Start; nothing when the clock went back.
    void Stop();
    // Each non-null output receives its value. The third time is kept for the
    // platform event's query and always reads as zero.
    void GetLatencyStats(uint32_t* count, _HRTime* total, _HRTime* reserved, _HRTime* minimum,
                         _HRTime* maximum) const;

private:
    _HRTime m_start;
    _HRTime m_total;
    _HRTime m_reserved;
    _HRTime m_max;
    _HRTime m_min;
    uint32_t m_count = 0;
    Clock m_clock;
};
