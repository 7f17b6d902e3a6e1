#include "IO/instruments/GpibTimeout.h"

#include <atomic>

uint32_t const gTimeOutBoundaries[kGpibTimeoutSteps] = {0,    0,     0,     0,      0,      1,
                                                         3,    10,    30,    100,    300,    1000,
                                                         3000, 10000, 30000, 100000, 300000, 1000000};

namespace {

constexpr uint16_t kLastStep = kGpibTimeoutSteps - 1;

// 10 s.
std::atomic<uint16_t> g4482tmoSelect{13};

uint16_t StepOf(uint32_t milliseconds) {
    if (milliseconds == 0)
        return 0;
    for (uint16_t step = 0; step < kLastStep; ++step)
        if (gTimeOutBoundaries[step] >= milliseconds)
            return step;
    return kLastStep;
}

}  // namespace

extern "C" uint32_t SetGPIBTimeout(uint32_t milliseconds) {
    if (milliseconds == kGpibTimeoutQuery)
        return gTimeOutBoundaries[g4482tmoSelect.load()];
    return gTimeOutBoundaries[g4482tmoSelect.exchange(StepOf(milliseconds))];
}
