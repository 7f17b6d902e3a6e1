/*
 * Keeps a switch and two numbers in three separate atomics, so setting and reading take no lock,
 * and a reader running beside a writer may see values from two different calls.
 */
#include "platform/PlatformDetailedLogging.h"

#include <atomic>

namespace {

std::atomic<int32_t> gOn{0};
std::atomic<int32_t> gLevel{0};
std::atomic<int32_t> gMask{0};

}  // namespace

int32_t SetDetailedLogging(int32_t on, int32_t level, int32_t mask) {
    gLevel.store(level, std::memory_order_relaxed);
    gMask.store(mask, std::memory_order_relaxed);
    gOn.store(on ? 1 : 0, std::memory_order_release);
    return 0;
}

int32_t GetDetailedLogging(int32_t* level, int32_t* mask) {
    if (level)
        *level = gLevel.load(std::memory_order_relaxed);
    if (mask)
        *mask = gMask.load(std::memory_order_relaxed);
    return gOn.load(std::memory_order_acquire);
}
